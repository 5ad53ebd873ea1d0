// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller/panelcontroller.h"

#include <QString>

// The words both programs show for a failure (the standard error box adds the full stop).
QString failureText(const Failure &failure);
