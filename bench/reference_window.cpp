// SPDX-License-Identifier: GPL-3.0-or-later
// The reference program: the empty window alone, started and run as the exercise programs are.

#include "reference_form.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const auto window = NewReferenceWindow();
    window->show();
    return QApplication::exec();
}
