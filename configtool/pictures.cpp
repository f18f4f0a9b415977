/*
 * Each picture is painted back to front: a night gradient over the whole pixmap, then the emblem
 * last, at the same centre and radius in both.
 */
#include "configtool/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The ship inside its wave ring: the emblem both pictures carry.
void DrawEmblem(QPainter& painter, QPointF centre, qreal radius) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The stroke straddles the circle: at radius 12 it is 2.16 wide, so the ring reaches 13.08
    // from the centre.
    painter.setPen(QPen(QColor(80, 220, 255), radius * 0.18));
    painter.drawEllipse(centre, radius, radius);
    QPainterPath ship;
    ship.moveTo(centre.x(), centre.y() - radius * 0.62);
    ship.lineTo(centre.x() + radius * 0.48, centre.y() + radius * 0.5);
    ship.lineTo(centre.x(), centre.y() + radius * 0.22);
    ship.lineTo(centre.x() - radius * 0.48, centre.y() + radius * 0.5);
    ship.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 240, 255));
    painter.drawPath(ship);
}

QLinearGradient Night(qreal height) {
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(8, 12, 40));
    sky.setColorAt(1, QColor(30, 60, 120));
    return sky;
}

}  // namespace

QPixmap SmallPicture() {
    QPixmap picture(33, 33);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), Night(33));
    DrawEmblem(painter, QPointF(16.5, 16.5), 12);
    return picture;
}

QPixmap TallPicture() {
    QPixmap picture(33, 89);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), Night(89));
    // A column of network nodes under the emblem.
    painter.setPen(QPen(QColor(80, 220, 255, 160), 1));
    painter.drawLine(QPointF(16.5, 30), QPointF(16.5, 84));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(80, 220, 255));
    // Nodes at 42, 54, 66 and 78; the next, 90, is past the limit.
    for (int y = 42; y <= 82; y += 12) painter.drawEllipse(QPointF(16.5, y), 2.5, 2.5);
    // Antialiasing is switched on in this call, so the line and nodes above are drawn without it.
    DrawEmblem(painter, QPointF(16.5, 16.5), 12);
    return picture;
}

QIcon ProgramIcon() {
    // Qt scales this single size down where needed but does not enlarge it.
    return QIcon(SmallPicture());
}
