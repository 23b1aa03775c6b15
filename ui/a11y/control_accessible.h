// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The accessible interface of every control of the window, made by the toolkit through this factory.

class QAccessibleInterface;
class QObject;
class QString;

QAccessibleInterface *ControlFactory(const QString &key, QObject *object);
