#pragma once
// Option buttons with the narrow mark and gap the window was laid out for: with the wider
// Japanese faces of this system the captions then still fit their buttons.
#include <QProxyStyle>

class OptionStyle : public QProxyStyle {
public:
    // Over the application's current style, so the desktop's look stays.
    explicit OptionStyle(QObject* owner);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
