#include "platform/ui/JumpingSlider.h"

#include <QProxyStyle>
#include <QSlider>

namespace platform::ui {

namespace {

class JumpingSliderStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void JumpToClicks(QSlider* slider)
{
    // The proxy owns its base style: it gets one of its own, never the application's.
    auto* style = new JumpingSliderStyle;
    style->setParent(slider);
    slider->setStyle(style);
}

}  // namespace platform::ui
