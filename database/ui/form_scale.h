// Lorvan's forms keep the reference arrangement with the scale both programs' dialogs use.
#pragma once

#include "common/qt/form_scale.h"

namespace lorvan::ui {

using qt_common::form_scale;
using qt_common::place;
using qt_common::place_at;
using qt_common::scaled;

}  // namespace lorvan::ui
