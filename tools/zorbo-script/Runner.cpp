/*
 * Runs a parsed script against the real application on the headless host. The setup commands
 * change the shared simulated device state, the screen height, the display scale and a private
 * copy of the project file before the application starts. Run then installs the host and the
 * device factory and enters AfxWinMain. The host pulls run commands one at a time through Feed,
 * and each becomes queued input events, a device change, or a query whose answer goes to standard
 * output as one line. Failures of snapshots, the trace or standard output turn a zero exit code
 * into 1.
 */
#include "Runner.h"

#include "afx/CWinApp.h"
#include "afx/MessageBox.h"
#include "afx/WindowManager.h"
#include "afx/look/Trackbar.h"
#include "dialog/CAboutDlg.h"
#include "dialog/CEngineDlg.h"
#include "gdi/DisplayScale.h"
#include "gdi/Png.h"
#include "host/headless/HeadlessHost.h"
#include "os/Files.h"
#include "os/Process.h"
#include "text/Printable.h"
#include "tvx/DeviceKind.h"
#include "tvx/Library.h"
#include "tvx/SimulatedDevice.h"
#include "tvx/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace script {
namespace {

namespace fs = std::filesystem;
using Kind = host::InputEvent::Kind;

// Goes to standard error with the script's line number. It does not stop the run or change the
// exit code.
void Complain(const Command& c, const std::string& what)
{
    std::fprintf(stderr, "zorbo-script: line %d: %s\n", c.line, what.c_str());
}

// The raw reading that the -100..100 range the program sets reports as `value`.
int RawStick(long long value)
{
    // Maps -100..100 linearly onto -32768..32767 in integer arithmetic. For example, -100 gives
    // 0*65535/200-32768 = -32768, 100 gives 65535-32768 = 32767, and 0 gives 6553500/200 = 32767,
    // minus 32768, which is -1.
    return static_cast<int>((value + 100) * 65535 / 200 - 32768);
}

// Owns everything one script run needs. m_sim is shared with the device factory, so commands that
// change it during the run reach the simulated device.
class Runner {
public:
    // Only a reference is kept, so the script must outlive the Runner.
    explicit Runner(const Script& script) : m_script(script) {}

    // Removes the private project directory with everything in it. Errors are ignored because
    // nothing can be reported from a destructor.
    ~Runner()
    {
        std::error_code ignored;
        if (!m_projectDir.empty())
            fs::remove_all(m_projectDir, ignored);
    }

    int Run()
    {
        // Every setup command is applied before anything starts. The first one that fails ends the
        // run with exit code 2, and the application is never entered.
        for (const Command& c : m_script.setup)
            if (!Setup(c))
                return 2;
        // A value the caller set is kept. Otherwise tracing is given "-".
        if (!std::getenv("TVX_TRACE"))
            os::SetEnvironment("TVX_TRACE", "-");
        host::ScopedHost installed(m_host);
        gdi::ScopedDisplayScale scaled(m_scale);
        // The library is reset on both sides of the run, and the reset comes before the factory is
        // installed.
        tvx::ResetLibrary();
        tvx::SetDeviceFactory(tvx::SimulatedDeviceFactory(m_sim));
        // The host calls this whenever it needs more input. Feed returning false tells it the
        // script is exhausted.
        m_host.SetFeeder([this] { return Feed(); });
        afx::Windows().onModal = [this](CWnd* window, bool opened) { ReportModal(window, opened); };
        int code = AfxWinMain();
        // The hook captures this, so it is removed before the Runner can go away.
        afx::Windows().onModal = nullptr;
        // Read before the library is reset again.
        const bool traceFailed = tvx::TraceFailed();
        tvx::ResetLibrary();
        // Only a clean exit code is turned into 1 by these failures. A nonzero code from the
        // application passes through unchanged.
        if (!m_outputError.empty())
            std::fprintf(stderr, "zorbo-script: cannot write to standard output: %s\n", m_outputError.c_str());
        // The rest of the script still runs (its trace stays whole), but the run has failed.
        return code == 0 && (m_snapshotFailed || traceFailed || !m_outputError.empty()) ? 1 : code;
    }

private:
    bool Setup(const Command& c)
    {
        const std::string& a = c.args.empty() ? std::string() : c.args[0];
        if (c.verb == "device") {
            // Only "none" makes device creation fail. Every other device command clears that fault
            // again.
            m_sim->faults.createDevice = a == "none";
            if (a == "mouse") {
                m_sim->kind = TAV_DEVICE_MOUSE;
                m_sim->name = TAV_MOUSE_NAME;
            } else if (a == "joystick") {
                m_sim->kind = TAV_DEVICE_JOYSTICK;
                // A joystick's name is given both to the device and to its product name.
                m_sim->name = c.args[1];
                m_sim->joystick->productName = c.args[1];
            } else if (a == "kind") {
                m_sim->kind = static_cast<int>(c.number);
                m_sim->name = "Device of kind " + std::to_string(c.number);
            }
        } else if (c.verb == "fault") {
            // Setup faults are OR-ed, so several fault lines accumulate. Each line sets at most
            // one flag.
            m_sim->joystick->faults.xRange |= a == "axis-x";
            m_sim->joystick->faults.yRange |= a == "axis-y";
            m_sim->faults.createEffect |= a == "effect-create";
            m_sim->faults.startEffect |= a == "effect-start";
        } else if (c.verb == "screen") {
            m_host.SetPrimaryScreenHeight(static_cast<int>(c.number));
        } else if (c.verb == "project") {
            return UseProject(c);
        } else if (c.verb == "scale") {
            std::string unused;
            // Check has already parsed the same text with ParseDisplayScale, so the 1.0 fallback
            // is not reached for a parsed script.
            m_scale = gdi::ParseDisplayScale(a, unused).value_or(1.0);
        }
        return true;
    }

    // The project the program finds as "zorbo.tvp": a copy of FILE, or none at all.
    bool UseProject(const Command& c)
    {
        std::error_code error;
        // One directory is made per Runner and reused by later project commands.
        if (m_projectDir.empty()) {
            // A new directory only this user can enter: a predictable name could have been planted
            // beforehand as a link to somewhere else, whose zorbo.tvp would then be overwritten.
            std::string why;
            const fs::path made = os::MakePrivateDirectory("zorbo-script", why);
            if (made.empty()) {
                std::fprintf(stderr, "zorbo-script: line %d: cannot make a directory for zorbo.tvp: %s\n", c.line,
                             why.c_str());
                return false;
            }
            m_projectDir = made;
        }
        // The old copy goes first. This way "missing" leaves no file, and copy_file, which fails
        // on an existing target by default, can replace it. A failed removal is ignored, for
        // example when there is no old copy.
        fs::remove(m_projectDir / "zorbo.tvp", error);
        if (c.args[0] != "missing") {
            fs::copy_file(c.args[0], m_projectDir / "zorbo.tvp", error);
            if (error) {
                std::fprintf(stderr, "zorbo-script: line %d: cannot use %s as zorbo.tvp: %s\n", c.line,
                             text::Printable(c.args[0]).c_str(), error.message().c_str());
                return false;
            }
        }
        // The variable names the directory, not the file inside it.
        os::SetEnvironment("TVX_PROJECT_PATH", m_projectDir.string());
        return true;
    }

    // One line of what the script shows; the first failure to write one is said at the end.
    void Say(const std::string& line)
    {
        // Later lines are still attempted after a failure, but only the first error is kept for
        // the report at the end of Run.
        if (std::string why; !os::WriteStandardOutput(line + "\n", why) && m_outputError.empty())
            m_outputError = why;
    }

    void ReportModal(CWnd* window, bool opened)
    {
        if (auto* box = dynamic_cast<afx::CMessageBox*>(window)) {
            if (opened) {
                // Only the warning icon is told apart. Any other icon is printed as "none".
                std::string icon = (box->Type() & MB_ICONMASK) == MB_ICONWARNING ? "warning" : "none";
                Say("messagebox caption=" + text::Quoted(box->GetWindowText(), text::kUnlimited) +
                    " text=" + text::Quoted(box->Text(), text::kUnlimited) + " icon=" + icon);
            }
        } else if (dynamic_cast<CAboutDlg*>(window)) {
            // The about dialog is reported both when it opens and when it closes. Message boxes
            // are reported only when they open.
            Say(opened ? "about open" : "about close");
        }
    }

    static CEngineDlg* Main()
    {
        CWinApp* app = AfxGetApp();
        // Null when there is no application object, when its main window is not a CEngineDlg, or
        // when that window has no handle yet.
        auto* dialog = app ? dynamic_cast<CEngineDlg*>(app->m_pMainWnd) : nullptr;
        return dialog && dialog->m_hWnd ? dialog : nullptr;
    }

    // The window the user is looking at: the innermost modal one.
    static CWnd* Active()
    {
        CWnd* modal = afx::Windows().ActiveModal();
        // Falls back to the main dialog, which may itself be null.
        return modal ? modal : Main();
    }

    bool Feed()
    {
        if (m_next >= m_script.run.size())
            return false;
        // The index moves past the command before it executes.
        const Command& c = m_script.run[m_next++];
        Execute(c);
        return true;
    }

    void Execute(const Command& c)
    {
        // Each verb here has already been checked for its arguments and its place after start.
        const std::string& a = c.args.empty() ? std::string() : c.args[0];
        if (c.verb == "wait")
            m_host.WaitFor(static_cast<std::uint64_t>(c.number));
        else if (c.verb == "pointer")
            m_host.MovePointer(0, static_cast<int>(c.number));
        else if (c.verb == "stick")
            m_sim->joystick->rawY = RawStick(c.number);
        else if (c.verb == "fault") {
            // At run time the flags are assigned rather than OR-ed, so each line sets both of
            // them. "clear" turns both off, and each fault replaces the other.
            auto& faults = m_sim->joystick->faults;
            faults.inputLost = a == "state-lost";
            faults.stateError = a == "state-error";
        } else if (c.verb == "click")
            Click(c);
        else if (c.verb == "key")
            Key(c);
        else if (c.verb == "slider")
            DragSlider(c);
        else if (c.verb == "syscommand")
            WithMain(c, [&](CEngineDlg& d) { d.PostMessage(WM_SYSCOMMAND, static_cast<WPARAM>(c.number), 0); });
        else if (c.verb == "minimize" || c.verb == "restore")
            WithMain(c, [&](CEngineDlg& d) {
                // Goes to the host as an event on the dialog's host window.
                m_host.Push({c.verb == "minimize" ? Kind::Minimize : Kind::Restore, d.HostWindow()});
            });
        else if (c.verb == "paint")
            WithMain(c, [](CEngineDlg& d) {
                // The dialog and each of its direct children are invalidated, so everything
                // repaints.
                d.Invalidate();
                for (CWnd* child : d.Children())
                    child->Invalidate();
            });
        else if (c.verb == "snapshot")
            Snapshot(c);
        else if (c.verb == "print")
            WithMain(c, [this](CEngineDlg& d) { Print(d); });
    }

    template <class F>
    void WithMain(const Command& c, F&& action)
    {
        // Without the main dialog the command only complains and the script goes on.
        if (CEngineDlg* dialog = Main())
            action(*dialog);
        else
            Complain(c, "the main dialog is not open");
    }

    void Click(const Command& c)
    {
        // Check limits the name to these three, so id is always set by the loop.
        static const std::pair<const char*, int> kButtons[] = {{"ignition", IDC_IGNITION}, {"kill", IDC_ENGINE_KILL}, {"exit", IDOK}};
        WithMain(c, [&](CEngineDlg& d) {
            int id = 0;
            for (auto [name, buttonId] : kButtons)
                if (c.args[0] == name)
                    id = buttonId;
            RECT r;
            d.GetDlgItem(id)->GetWindowRect(&r);
            // The centre of the button's window rectangle.
            int x = (r.left + r.right) / 2;
            int y = (r.top + r.bottom) / 2;
            // A press and a release at the same point, in that order.
            m_host.Push({Kind::MouseDown, d.HostWindow(), x, y});
            m_host.Push({Kind::MouseUp, d.HostWindow(), x, y});
        });
    }

    void Key(const Command& c)
    {
        // Keys go to the innermost modal window, or to the main dialog when none is open.
        CWnd* target = Active();
        if (!target) {
            Complain(c, "no window is open");
            return;
        }
        std::string name = c.args[0];
        host::InputEvent e{Kind::KeyDown, target->HostWindow()};
        // At most one prefix is stripped. Check only lets "shift+" come before Tab.
        if (name.rfind("alt+", 0) == 0) {
            e.alt = true;
            name = name.substr(4);
        } else if (name.rfind("shift+", 0) == 0) {
            e.shift = true;
            name = name.substr(6);
        }
        static const std::pair<const char*, int> kNames[] = {
            {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},     {"space", VK_SPACE},
            {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Up", VK_UP},       {"Down", VK_DOWN},
            {"Home", VK_HOME},     {"End", VK_END},       {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
            {"F1", VK_F1}};
        // A single character is used upper-cased as the key code, so "q" becomes 'Q'. A named key
        // overrides this; "Tab" would otherwise give 'T'.
        e.key = std::toupper(static_cast<unsigned char>(name[0]));
        for (auto [n, key] : kNames)
            if (name == n)
                e.key = key;
        m_host.Push(e);
        // The same event is reused, so the release carries the same key and modifiers.
        e.kind = Kind::KeyUp;
        m_host.Push(e);
    }

    void DragSlider(const Command& c)
    {
        WithMain(c, [&](CEngineDlg& d) {
            CWnd* slider = d.GetDlgItem(IDC_ENGINE_SIZE);
            RECT r;
            slider->GetWindowRect(&r);
            RECT client;
            slider->GetClientRect(&client);
            int min = static_cast<int>(slider->SendMessage(TBM_GETRANGEMIN));
            int max = static_cast<int>(slider->SendMessage(TBM_GETRANGEMAX));
            int pos = static_cast<int>(slider->SendMessage(TBM_GETPOS));
            // The layout at the current position, which gives where the thumb is grabbed.
            look::TrackbarGeometry from = look::TrackbarLayout(client, min, max, pos);
            int grab = (from.thumb.left + from.thumb.right) / 2;
            // The pixel that means P, or the nearest one: a pixel can stand for several positions.
            int best = grab;
            // -1 means no column has been measured yet. With no client columns, best stays at grab
            // and the drag ends where it began.
            int bestDistance = -1;
            for (int x = client.left; x < client.right; ++x) {
                int distance = std::abs(look::TrackbarPositionAt(from, min, max, x) - static_cast<int>(c.number));
                // The strict comparison keeps the leftmost of columns that are equally near.
                if (bestDistance < 0 || distance < bestDistance) {
                    best = x;
                    bestDistance = distance;
                }
            }
            // Screen position is the window's origin, plus the client area's offset within it,
            // plus the client column.
            RECT border = slider->ClientOrigin();
            int y = r.top + border.top + (from.thumb.top + from.thumb.bottom) / 2;
            int x0 = r.left + border.left + grab;
            int x1 = r.left + border.left + best;
            // Presses on the thumb's centre, moves along its row to the chosen column, and
            // releases there.
            m_host.Push({Kind::MouseDown, d.HostWindow(), x0, y});
            m_host.Push({Kind::MouseMove, d.HostWindow(), x1, y});
            m_host.Push({Kind::MouseUp, d.HostWindow(), x1, y});
        });
    }

    void Snapshot(const Command& c)
    {
        CWnd* window = Active();
        if (!window) {
            Complain(c, "no window is open");
            return;
        }
        // The image is composed from the active window, so a modal window is captured instead of
        // the dialog beneath it.
        gdi::PngWrite written = gdi::WritePng(afx::Compose(*window), c.args[0]);
        if (!written.ok) {
            Complain(c, written.error);
            // The run goes on so the trace stays complete. The flag turns a clean exit code into 1
            // at the end.
            m_snapshotFailed = true;
        }
    }

    void Print(CEngineDlg& d)
    {
        // Each flag prints as 1 or 0.
        auto shown = [&](int id) { return d.GetDlgItem(id)->IsWindowVisible() ? 1 : 0; };
        auto enabled = [&](int id) { return d.GetDlgItem(id)->IsWindowEnabled() ? 1 : 0; };
        // One "state" line of space-separated key=value pairs, with texts quoted, starting with
        // the host's current time in milliseconds.
        std::string line = "state t=" + std::to_string(host::Current().NowMs()) +
                           " throttle=" + std::to_string(d.Throttle()) + " level=" + std::to_string(d.EngineLevel()) +
                           " period=" + std::to_string(d.Period()) + " magnitude=" + std::to_string(d.Magnitude()) +
                           " slider=" + std::to_string(d.SliderPos()) +
                           " trackbar=" + std::to_string(d.GetDlgItem(IDC_ENGINE_SIZE)->SendMessage(TBM_GETPOS)) +
                           " gauge=" + std::to_string(d.GaugeAngle()) +
                           " title=" + text::Quoted(d.GetWindowText(), text::kUnlimited) +
                           " status=" + text::Quoted(d.GetDlgItem(IDC_STATUS)->GetWindowText(), text::kUnlimited) +
                           " freq=" + text::Quoted(d.GetDlgItem(IDC_FREQUENCY)->GetWindowText(), text::kUnlimited) +
                           " status_shown=" + std::to_string(shown(IDC_STATUS)) +
                           " freq_shown=" + std::to_string(shown(IDC_FREQUENCY)) +
                           " ignition=" + std::to_string(enabled(IDC_IGNITION)) +
                           " kill=" + std::to_string(enabled(IDC_ENGINE_KILL));
        Say(line);
    }

    const Script& m_script;
    host::HeadlessHost m_host;
    double m_scale = 1.0;
    std::shared_ptr<tvx::SimulatedDeviceState> m_sim = std::make_shared<tvx::SimulatedDeviceState>();
    fs::path m_projectDir;
    // Index of the next run command Feed will execute.
    std::size_t m_next = 0;
    // Set by any failed snapshot and never cleared.
    bool m_snapshotFailed = false;
    std::string m_outputError;  // why standard output did not take a line
};

}  // namespace

// The Runner lives only for this call, so its project directory is removed before the exit code is
// returned.
int Run(const Script& script)
{
    Runner runner(script);
    return runner.Run();
}

}  // namespace script
