#pragma once
// Top-level windows on X11 drawn through the screen's own colormap. The toolkit gives its windows
// a colormap of their own even for the screen's visual; a screen capture taken from the root
// window (xwd -root) then reads a box that lies inside another window of that colormap from the
// window below it and shows it black. With the screen's colormap the capture is the screen.
#include <QObject>

class ScreenColormap : public QObject {
public:
    explicit ScreenColormap(QObject* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
