#pragma once
// Where a preview frame goes inside its tab: scaled to the tab's height unless the frame is
// wider than 16:9, then to its width; centred.

#include <QRect>

namespace converter {

QRect FitPreviewFrame(int frameWidth, int frameHeight, int tabWidth, int tabHeight);

}  // namespace converter
