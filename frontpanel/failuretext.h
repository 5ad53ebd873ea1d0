#pragma once

#include "panelcontroller.h"

#include <QString>

// The words both programs show for a failure (the standard error box adds the full stop).
QString failureText(const Failure &failure);
