// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a screen reader listens, and what the window's controls send it.

#include <QAccessible>

class QObject;

// Lets the window's controls describe themselves. The factory is asked before the toolkit's own, which comes
// with the application object; both installations ignore a second one.
void InstallAccessibility();
// Whether a reader listens, as the toolkit's bridge reports it.
bool Listening();
// Takes the state of a bridge that may have become active before the window watched for it. Asking starts
// the bridge where there is none yet, so it is asked only where the toolkit has started it anyway: once the
// window is being shown.
void RefreshListening();
void Notify(QObject *object, QAccessible::Event type);
