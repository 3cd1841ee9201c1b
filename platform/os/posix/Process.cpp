/*
 * Linux's side of the process surroundings: closed standard streams reopened on /dev/null,
 * environment variables set through setenv, and the process number.
 */
#include "os/Process.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace os {

void PrepareStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a number fcntl calls EBADF counts as closed; an open one, or any other failure, is
        // left alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", O_RDWR);
        // open takes the lowest free number, which is fd itself once those below it are open;
        // otherwise it is duplicated onto fd.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void SetEnvironment(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironment(const std::string& name)
{
    ::unsetenv(name.c_str());
}

unsigned long ProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

const System kThisSystem = System::Linux;

}  // namespace os
