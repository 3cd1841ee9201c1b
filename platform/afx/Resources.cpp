/*
 * Keeps the program's resources in one registry that is made on first use. Dialogs, strings and
 * icons are keyed by number, and the desktop icon and version record each have a single slot.
 * Functions queued by static objects run the first time the registry is reached, before that
 * look-up is answered. Each Register call replaces an earlier entry of the same kind, and each
 * Find returns null when there is none.
 */
#include "afx/Resources.h"

#include "afx/CString.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace afx {
namespace {

struct Registry {
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, std::string> strings;
    std::map<UINT, std::unique_ptr<gdi::IconSet>> icons;  // stable addresses: HICONs point at them
    std::optional<std::vector<DesktopIconImage>> desktopIcon;
    std::optional<VersionInfo> version;
};

std::vector<void (*)()>& PendingRegistrations()
{
    static std::vector<void (*)()> pending;
    return pending;
}

// The registrations made while static objects were built run at the first look-up, in the order
// they were made.
Registry& TheRegistry()
{
    static Registry registry;
    if (std::vector<void (*)()>& pending = PendingRegistrations(); !pending.empty()) {
        // The list is taken out before it runs. A registration that itself calls a Register or
        // Find function then meets an empty list and does not run again, and anything queued
        // meanwhile waits for the next look-up.
        const std::vector<void (*)()> due = std::exchange(pending, {});
        for (void (*registerAll)() : due)
            registerAll();
    }
    return registry;
}

}  // namespace

void AddRegistration(void (*registerAll)())
{
    PendingRegistrations().push_back(registerAll);
}

std::string VersionInfo::Get(const std::string& key) const
{
    // A linear scan that returns the first matching key; a key that is not there gives an empty
    // string.
    for (const auto& [k, v] : strings)
        if (k == key)
            return v;
    return {};
}

void RegisterDialog(DialogTemplate dialog)
{
    UINT id = dialog.id;
    // Assigning through the map replaces any dialog already held under this id.
    TheRegistry().dialogs[id] = std::move(dialog);
}

const DialogTemplate* FindDialog(UINT id)
{
    auto it = TheRegistry().dialogs.find(id);
    return it == TheRegistry().dialogs.end() ? nullptr : &it->second;
}

void RegisterString(UINT id, std::string text)
{
    TheRegistry().strings[id] = std::move(text);
}

const std::string* FindString(UINT id)
{
    auto it = TheRegistry().strings.find(id);
    return it == TheRegistry().strings.end() ? nullptr : &it->second;
}

void RegisterIcon(UINT id, gdi::IconSet icons)
{
    // Each set lives on the heap, so its address stays the same as the map grows; registering an
    // id again replaces its set.
    TheRegistry().icons[id] = std::make_unique<gdi::IconSet>(std::move(icons));
}

const gdi::IconSet* FindIcon(UINT id)
{
    auto it = TheRegistry().icons.find(id);
    return it == TheRegistry().icons.end() ? nullptr : it->second.get();
}

void RegisterDesktopIcon(std::vector<DesktopIconImage> images)
{
    TheRegistry().desktopIcon = std::move(images);
}

const std::vector<DesktopIconImage>* FindDesktopIcon()
{
    return TheRegistry().desktopIcon ? &*TheRegistry().desktopIcon : nullptr;
}

void RegisterVersion(VersionInfo version)
{
    TheRegistry().version = std::move(version);
}

const VersionInfo* FindVersion()
{
    return TheRegistry().version ? &*TheRegistry().version : nullptr;
}

}  // namespace afx

BOOL CString::LoadString(UINT id)
{
    const std::string* text = afx::FindString(id);
    // An unknown id leaves the string empty and returns FALSE.
    m_text = text ? *text : "";
    return text ? TRUE : FALSE;
}
