/*
 * Fixes three size metrics of option buttons and leaves the rest to the base style.
 */
#include "configtool/option_style.h"

#include <QApplication>

// Made by name, the base is a separate instance, not the application's own.
OptionStyle::OptionStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) {
    setParent(owner);
}

int OptionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_RadioButtonLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
