#include "configtool/about_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "configtool/fonts.h"
#include "configtool/pictures.h"

namespace {

QLabel* MakeLabel(QWidget* parent, const QRect& bounds, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

}  // namespace

TForm2::TForm2(ConfigDesktop desktop, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      desktop(std::move(desktop)) {
    setObjectName("Form2");
    setWindowTitle(QString::fromUtf8("ZORVEK/MALTHEN Configuration[あばぅとぼっくす]"));
    setFixedSize(346, 121);
    setFont(FormFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(312, 0, 33, 89);
    Image1->setPixmap(TallPicture());

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 305, 89);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(3);

    Label1 = MakeLabel(Panel1, QRect(8, 8, 187, 12), QString::fromUtf8(kConfigCaption), Qt::AlignHCenter);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // The caption sizes itself to its text, as the bold line may be wider than its place.
    Label1->resize(std::max(187, Label1->sizeHint().width()), 12);
    Label2 = MakeLabel(Panel1, QRect(8, 24, 289, 17), QString::fromUtf8("制作: ZORVEK/MALTHEN 開発チーム"),
                       Qt::AlignRight);
    Label2->setObjectName("Label2");
    Label3 = MakeLabel(Panel1, QRect(8, 64, 289, 12),
                       QString::fromUtf8("アイコン: ZORVEK/MALTHEN 開発チーム"), Qt::AlignRight);
    Label3->setObjectName("Label3");
    Label4 = MakeLabel(Panel1, QRect(8, 40, 289, 17), QString::fromUtf8(kAboutAddress), Qt::AlignHCenter);
    Label4->setObjectName("Label4");
    QFont link = Label4->font();
    link.setUnderline(true);
    Label4->setFont(link);
    QPalette blue = Label4->palette();
    blue.setColor(QPalette::Link, Qt::blue);
    Label4->setPalette(blue);
    Label4->setForegroundRole(QPalette::Link);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->installEventFilter(this);

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(0, 96, 345, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Only the button takes the keyboard; the panel of the description holds nothing focusable.
    Button1->setFocus();
}

void TForm2::Label4Click() {
    desktop.open(QUrl(QString::fromUtf8(kAboutAddress)));
}

void TForm2::showEvent(QShowEvent* event) {
    // On the middle of the window that owns it; the toolkit's own placement guesses at frames
    // the desktop may not draw.
    if (QWidget* owner = parentWidget()) {
        QRect client = rect();
        client.moveCenter(owner->window()->geometry().center());
        move(client.topLeft() - (geometry().topLeft() - frameGeometry().topLeft()));
    }
    QDialog::showEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // The box has no cancel: Escape, which would close a dialog, does nothing here.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // A desktop that draws a close box on the frame anyway does not close the box either.
    if (isVisible()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Label4->rect().contains(mouse->position().toPoint())) {
            Label4Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
