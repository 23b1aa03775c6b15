// SPDX-License-Identifier: GPL-3.0-or-later
// One start-up of a window, cut into phases that callgrind reports apart: the application object, building
// the window, rendering it once. Meant for Qt's offscreen platform, where nothing but the program itself is
// counted.
//
//   kvarn_startup_once add|sub|reference [--times]
//
// --times prints how long each phase took, for a look at where wall time goes on a real display.

#include "application.h"
#include "program.h"
#include "reference_form.h"
#include "unit1.h"

#include <cstdio>
#include <QElapsedTimer>
#include <QImage>
#include <string_view>

namespace {

enum class TWindowKind
{
    Addition,
    Subtraction,
    Reference,
};

// Kept out of line so that each phase is a function of its own in the profile.
[[gnu::noinline]] void StartupApplication(TApplication &application)
{
    application.Initialize();
    PresentProgram();
}

[[gnu::noinline]] QWidget *StartupBuildWindow(TApplication &application, TWindowKind kind,
                                              std::unique_ptr<QWidget> &reference)
{
    switch (kind) {
    case TWindowKind::Addition:
        application.CreateForm(Form1, ExerciseSetOf<edAddition>());
        return Form1;
    case TWindowKind::Subtraction:
        application.CreateForm(Form1, ExerciseSetOf<edSubtraction>());
        return Form1;
    case TWindowKind::Reference:
        reference = NewReferenceWindow();
        return reference.get();
    }
    return nullptr;
}

[[gnu::noinline]] QImage StartupFirstRender(QWidget &window)
{
    QImage frame(window.size(), QImage::Format_RGB32);
    window.render(&frame);
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string_view which = argc >= 2 ? argv[1] : "";
    const bool times = argc == 3 && std::string_view(argv[2]) == "--times";
    TWindowKind kind = TWindowKind::Reference;
    if (which == "add")
        kind = TWindowKind::Addition;
    else if (which == "sub")
        kind = TWindowKind::Subtraction;
    if ((which != "add" && which != "sub" && which != "reference") || argc > 3 || (argc == 3 && !times)) {
        std::fprintf(stderr, "usage: kvarn_startup_once add|sub|reference [--times]\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    // The reference window takes the application object the programs take, so only the windows differ.
    TApplication application(argv[0]);
    StartupApplication(application);
    const qint64 initialized = timer.nsecsElapsed();
    std::unique_ptr<QWidget> reference;
    QWidget *window = StartupBuildWindow(application, kind, reference);
    const qint64 built = timer.nsecsElapsed();
    const QImage frame = StartupFirstRender(*window);
    const qint64 rendered = timer.nsecsElapsed();
    if (times)
        std::printf("application %.3f ms  build %.3f ms  render %.3f ms\n", initialized / 1e6,
                    (built - initialized) / 1e6, (rendered - built) / 1e6);
    // A frame of the window's size, white in its top-left corner as designed, or nothing was measured.
    const bool painted = frame.size() == window->size() && frame.pixel(0, 0) == qRgb(255, 255, 255);
    reference.reset();
    return painted ? 0 : 1;
}
