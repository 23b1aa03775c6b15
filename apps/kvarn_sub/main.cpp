// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "unit1.h"

int main(int, char **argv)
{
    TApplication application(argv[0]);
    application.Initialize();
    application.CreateForm(Form1, ExerciseSetOf<edSubtraction>());
    return application.Run();
}
