// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application object a program starts with: initialise it, create the main window, run until that window
// is closed. The programs take no arguments: not even the toolkit's own options reach it.

#include <memory>
#include <optional>
#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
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

// The program's name as the desktop knows it: the file name it runs from ("kvarn_add"). The window's icon
// name is this name and the application's desktop file name is the menu entry's id made from it.
QString ProgramName();
QString DesktopEntryId(const QString &programName);

// A window of one fixed size that a window manager resized or maximised anyway: the size to return to, once
// for each change the program did not ask for. Should the window manager refuse, the window stays as it is
// and nothing is asked again until it has its own size back, so the two never take turns for ever.
class TFixedSizeKeeper
{
public:
    explicit TFixedSizeKeeper(QSize fixedSize) : m_fixedSize(fixedSize) {}

    // The window now has this size: whether to ask for the fixed size back.
    bool AskBack(QSize size);

private:
    QSize m_fixedSize;
    bool m_asked = false;
};

// A window at a place of its own, which a window manager may leave elsewhere when it gives the window a state
// the program refuses (maximised, full screen), and without its frame while in full screen. The place is
// given as the frame's; once the window has been shown framed there, its client area's place is known too,
// by which the window is seen back: the toolkit's frame margins may still be those of the full screen then.
// The place is asked back with the state, and once more should the window be seen elsewhere at its own size
// afterwards. A state taken again while the window is not back is not refused again, so that a window
// manager that insists is not answered for ever.
class TPlaceKeeper
{
public:
    explicit TPlaceKeeper(QPoint framePlace) : m_framePlace(framePlace) {}

    // The window manager gave the window a state it refuses, the window's client area being at clientPlace,
    // with its own size or not: whether to ask for its own state and place back.
    bool StateTaken(QPoint clientPlace, bool ownSize);
    // The window is shown with its frame at framePlace and its client area at clientPlace, with its own size
    // or not: whether to ask for its place back once more.
    bool Seen(QPoint framePlace, QPoint clientPlace, bool ownSize);
    QPoint FramePlace() const { return m_framePlace; }
    std::optional<QPoint> ClientPlace() const { return m_clientPlace; }

private:
    bool Back(QPoint clientPlace, bool ownSize) const { return ownSize && m_clientPlace == clientPlace; }

    QPoint m_framePlace;
    std::optional<QPoint> m_clientPlace;
    bool m_returning = false;
    bool m_askedAgain = false;
};

// Keeps a window of fixed size (minimum = maximum size) at that size, as TFixedSizeKeeper decides, and after
// a state it refuses at its place and in front, as TPlaceKeeper decides.
void KeepFixedSize(QWidget *window);

// The place nearest to wanted at which a frame of outerSize lies inside available (its top-left corner where
// the frame is larger).
QPoint NearestPlaceInside(QPoint wanted, QSize outerSize, const QRect &available);

// The window managers' frames are not known before a window is shown: the largest of those the program is
// tested under (metacity's, 5 px at the sides and the bottom and a title bar of 42 px), in device pixels.
inline constexpr QSize kLargestFrame(10, 47);

// The largest factor, at most 1, by which a client area of clientSize, scaled and framed by frame, fits into
// available; exactly 1 where it fits as it is. Never below kSmallestFitFactor, under which nothing of the
// window could be read anyway.
inline constexpr qreal kSmallestFitFactor = 0.25;
qreal FitFactor(QSize clientSize, QSize frame, const QRect &available);
// The factor for a window of clientSize on the primary screen, framed by kLargestFrame: for a main window
// about to be built, once the application object exists. 1 where there is no screen.
qreal FitFactorOnScreen(QSize clientSize);

// For a window just shown and not yet on the screen: makes the backing store its first frame is painted into
// and writes through all of it, while the window manager frames and maps the window and the program would
// only wait. The first touch of that memory (on X a shared-memory segment the size of the window, whose
// pages the kernel hands out one by one) would otherwise fall into the first paint, which took 5.6 ms with it
// and takes 3.3 ms without. Nothing of it reaches the screen: the first frame repaints the whole window. Does
// nothing once the window is on the screen.
void PrepareBackingStore(QWidget *window);
