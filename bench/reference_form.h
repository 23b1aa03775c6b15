// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The floor the programs are measured against: the toolkit's own window, made as the exercise window is made
// (flags, size, place, caption, white fill), with nothing in it.

#include <memory>
#include <QWidget>

std::unique_ptr<QWidget> NewReferenceWindow();
