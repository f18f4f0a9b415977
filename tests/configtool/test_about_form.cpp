/*
 * Checks the about box that belongs to the settings window: how it opens, what its link does, what
 * can close it and whether its texts fit. Each test builds the window over a Config.inf written
 * first and reaches the box through the window's Form2. Clicking the picture does not return until
 * the box ends, so the checks made while it is open are queued on a zero timer beforehand. That
 * callback must also end the box, or the click would never return.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "configtool/about_form.h"
#include "tests/configtool/configtool_fixture.h"

namespace {

TEST_F(ConfigToolTest, AboutBoxIsModalAndOpensItsAddress) {
    TForm1& window = OpenWith("SOUND=1\n");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TForm2* about = window.Form2;
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->isVisible()) << "made hidden with the window";

    // The callback writes this local by reference, which holds because the click below outlasts
    // the callback. If it stays false, the box never ran its loop and none of the inner checks
    // took place.
    bool checked = false;
    // Runs inside the modal loop that the click on the picture starts.
    QTimer::singleShot(0, about, [&] {
        checked = true;
        EXPECT_TRUE(about->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), about);
        EXPECT_FALSE(about->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(about->windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
        // The distance adds both axes, so centres 1 pixel apart each way give 2 and pass, while 2
        // and 1 give 3 and fail.
        QPoint offset = about->geometry().center() - window.geometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << "on the middle of the settings window";
        Click(about->Label4);
        // Comparing the whole list also fails if the address is opened twice.
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QString::fromUtf8(kAboutAddress))});
        EXPECT_TRUE(about->isVisible()) << "the address leaves the box open";
        Click(about->Button1);
        // Should the button have failed, the box still ends so the suite goes on.
        if (about->isVisible()) about->reject();
    });
    Click(window.Image1);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(about->isVisible());
    // Tells the button's ending from the fallback above, whose reject() would leave Rejected here.
    EXPECT_EQ(about->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());

    // The address is fixed, https, under a reserved example domain.
    const QUrl address(QString::fromUtf8(kAboutAddress));
    EXPECT_EQ(address.scheme(), "https");
    EXPECT_TRUE(address.host() == "example.com" || address.host().endsWith(".example.com"));
    EXPECT_EQ(about->Label4->text(), address.toString());
    const QPalette& look = about->Label4->palette();
    EXPECT_EQ(look.color(about->Label4->foregroundRole()), QColor(Qt::blue)) << "drawn as a link";
}

// Only the button closes the box: neither Escape nor a close request from the desktop does.
TEST_F(ConfigToolTest, AboutBoxClosesOnlyThroughItsButton) {
    TForm1& window = OpenWith("SOUND=1\n");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TForm2* about = window.Form2;
    bool checked = false;
    QTimer::singleShot(0, about, [&] {
        checked = true;
        QTest::keyClick(about, Qt::Key_Escape);
        EXPECT_TRUE(about->isVisible()) << "Escape";
        QTest::keyClick(about->Button1, Qt::Key_Escape);
        EXPECT_TRUE(about->isVisible()) << "Escape on the button";
        // close() returns false when the widget ignores the close event.
        EXPECT_FALSE(about->close());
        EXPECT_TRUE(about->isVisible()) << "close request";
        QTest::keyClick(about->Button1, Qt::Key_Return);
        // accept() leaves the same result as the button, so the failure has to be recorded here.
        if (about->isVisible()) {
            ADD_FAILURE() << "the button did not close the box";
            about->accept();
        }
    });
    Click(window.Image1);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->result(), QDialog::Accepted);
    // Hidden, the box takes a close as any window does.
    EXPECT_TRUE(about->close());
}

TEST_F(ConfigToolTest, AboutBoxTextsFit) {
    TForm1& window = OpenWith("SOUND=1\n");
    TForm2* about = window.Form2;
    // Shown directly rather than through the picture, the box starts no modal loop and can be
    // measured in line.
    about->show();
    for (QLabel* label : {about->Label1, about->Label2, about->Label3, about->Label4}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_LE(label->sizeHint().width(), label->width());
        EXPECT_TRUE(about->Panel1->contentsRect().contains(label->geometry())) << "inside the bevel";
    }
    about->hide();
}

}  // namespace
