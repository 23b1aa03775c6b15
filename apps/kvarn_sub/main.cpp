// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "program.h"
#include "unit1.h"

int main(int, char **argv)
{
    TApplication application(argv[0]);
    application.Initialize();
    PresentProgram();
    // On a screen too small for the window, a smaller one, that shows all of itself.
    application.CreateForm(Form1, ExerciseSetOf<edSubtraction>(),
                           FitFactorOnScreen(TForm1::DesignedClientSize()));
    return application.Run();
}
