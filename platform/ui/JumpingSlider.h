#pragma once
// Seek bars that go where they are clicked, as players' do (a plain slider moves one page step
// towards the click). UI thread.

class QSlider;

namespace platform::ui {

// A left click on the slider's groove puts the handle at the clicked place; dragging is as
// before. The slider gets a style of its own, built over the application's.
void JumpToClicks(QSlider* slider);

}  // namespace platform::ui
