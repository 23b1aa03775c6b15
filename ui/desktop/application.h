// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application object a program starts with: initialise it, create the main window, run until that window
// is closed. The programs take no arguments: not even the toolkit's own options reach it.

#include <memory>
#include <optional>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

class TApplication
{
public:
    explicit TApplication(const char *programPath);
    ~TApplication();

    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    void Initialize();

    // Creates a window into the program's variable for it; the first window created is the main window. The
    // application owns every window it creates; the variable goes null when its window does.
    template <typename TForm, typename... TArgs> void CreateForm(QPointer<TForm> &variable, TArgs &&...args)
    {
        auto form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
        variable = form.get();
        m_forms.push_back(std::move(form));
    }

    // Shows the main window and delivers input to it until it is closed; the program's exit code.
    int Run();

private:
    // What the toolkit is to find in the environment when it starts (application_posix.cpp,
    // application_win.cpp: each platform's own).
    static void PrepareEnvironment();
    // Whether the toolkit would look for a runtime folder that is not there (a POSIX desktop's).
    static bool StartsWithoutRuntimeFolder();
    // The main window's frame as the platform gives a window of one fixed size, before it is first shown.
    static void FrameMainWindow(QWidget *mainForm);
    // Makes the application object; the one time a fatal message may end the program quietly.
    void StartToolkit();
    // The toolkit starts without a runtime folder, asking for none and saying nothing about it.
    void StartToolkitWithoutRuntimeFolder();

    std::string m_programPath;
    int m_argc = 1;
    char *m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_application;
    std::vector<std::unique_ptr<QWidget>> m_forms; // the main window first
};

// On POSIX desktops (application_posix.cpp):
//
// The display platform to ask for when none was chosen: on a Wayland desktop that also offers an X server,
// the X one, where a window may place itself and stay on top. Empty when there is nothing to choose.
std::optional<std::string> PreferredPlatform(const char *chosen, const char *waylandDisplay,
                                             const char *display);

// The session bus to use when none was given: the user's usual one, in the runtime folder. Left to itself,
// D-Bus would start a bus daemon of its own when there is none, which outlives the program and writes into
// the home folder; with the address set, a missing bus is simply a missing bus. Empty when one was given.
std::optional<std::string> SessionBusAddress(const char *given, const char *runtimeDir, unsigned uid);

// The user's own runtime folder, /run/user/<uid> under base, when XDG_RUNTIME_DIR is not given and the folder
// is fit for it: a real folder (no link), owned by the user, for nobody else (mode 0700). Empty otherwise.
std::optional<std::string> UserRuntimeFolder(const char *given, unsigned uid,
                                             const std::string &base = "/run/user");

// Whether a message of the toolkit stays off stderr, being no fault of the program: Qt's AT-SPI bridge's
// warning that a screen reader did not answer a key event within its 100 ms (a slow screen reader; the key is
// delivered anyway), and, while the toolkit starts without a runtime folder (runtimeLookupUnderNull), the
// lookup's two warnings about the folder under /dev/null it cannot make.
bool IsQuietToolkitMessage(QtMsgType type, QStringView message, bool runtimeLookupUnderNull);

// The program's name as the desktop knows it: the file name it runs from ("kvarn_add"), which is the main
// window's icon name.
QString ProgramName();
