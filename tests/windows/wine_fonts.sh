#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# wine_fonts.sh WINE_RUN PREFIX: sets up the test machine's Wine prefix as a Windows desktop with Arial and
# Times New Roman. Wine has neither; it takes the system's faces from fontconfig, and its font replacements
# give Liberation's metric twins (fonts-liberation2) those names, so that a program asking for Arial gets the
# widths Arial has. The product needs nothing of this: on Windows the faces are the system's own.
set -euo pipefail
wine_run=$1
prefix=$2
key='HKCU\Software\Wine\Fonts\Replacements'
"$wine_run" "$prefix" reg add "$key" /v Arial /t REG_SZ /d "Liberation Sans" /f >/dev/null
"$wine_run" "$prefix" reg add "$key" /v "Times New Roman" /t REG_SZ /d "Liberation Serif" /f >/dev/null
