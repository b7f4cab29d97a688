/*
 * Tests the helpers in the Globals namespace: splitting a line into numbered parts, finding and
 * selecting combo-box rows by their stored tag, the questions asked through the prompt layer,
 * cleaning names, file-error messages, window checks, array extremes, turning pictures into file
 * bytes and back, and Bezier1's resampling of a polyline. Most question tests script answers
 * through TestSupport::Prompts(), which queues gestures before a call, hands them out one per
 * question in order and records each prompt shown. One test instead installs the real QtPrompts
 * and drives the QMessageBox through its own event loop.
 */
#include "model/Globals.h"
#include "ExifJpeg.h"
#include "TestSupport.h"
#include "platform/ChangeEvents.h"
#include "platform/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using namespace Globals;

// Parts are counted from 1 and separated by any run of blanks or control characters, so the two
// leading blanks, the blank run and the tab in line give three parts. An n beyond the count, zero
// or negative gives an empty string, as does empty or blank-only text.
TEST(Globals, NthPartSplitsAtBlanksAndControlCharacters)
{
    const QString line = QStringLiteral("  0.52   0.01\t-4.5");
    struct Case { QString text; int n; const char* token; };
    const Case cases[] = {
        {line, 1, "0.52"}, {line, 2, "0.01"}, {line, 3, "-4.5"}, {line, 4, ""}, {line, 0, ""}, {line, -1, ""},
        {"\tword", 1, "word"}, {"", 1, ""}, {"    ", 1, ""}, {"    ", 3, ""}, {"a\r\nb", 2, "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NthPart(c.text, c.n).toStdString(), c.token) << c.text.toStdString() << " " << c.n;
}

namespace {
// Stores each tag as the row's item data as well as its text, so the lookups have a tag to compare
// against.
void fill(QComboBox& list, std::initializer_list<QVariant> tags)
{
    for (const QVariant& t : tags)
        list.addItem(t.toString(), t);
}
} // namespace

TEST(Globals, IndexFromTagFindsTheFirstRowOrTheMiddle)
{
    QComboBox list;
    fill(list, {3, 7, 7});
    // With 7 on rows 1 and 2 the first match, row 1, is returned.
    EXPECT_EQ(IndexFromTag(&list, 7), 1);
    EXPECT_EQ(IndexFromTag(&list, 7.0), 1); // numbers compare by value
    EXPECT_EQ(IndexFromComboTag(&list, qint64(3)), 0);
    // A tag no row holds gives the middle row, the row count divided by two in integer division:
    // three rows give 1, five give 2, two give 1 and an empty list gives 0.
    EXPECT_EQ(IndexFromTag(&list, 9), 1);

    QComboBox five;
    fill(five, {1, 2, 3, 4, 5});
    EXPECT_EQ(IndexFromTag(&five, 9), 2);
    QComboBox two;
    fill(two, {1, 2});
    EXPECT_EQ(IndexFromTag(&two, 9), 1);
    QComboBox empty;
    EXPECT_EQ(IndexFromTag(&empty, 9), 0);
}

TEST(Globals, SetToTagSelectsAndRaisesTheChangeHandler)
{
    QComboBox list;
    fill(list, {10, 20, 30, 40, 50});
    std::vector<int> seen;
    ChangeEvents::Bind(&list, [&] { seen.push_back(list.currentIndex()); });
    SetToTag(&list, 40);
    SetToTag(&list, 99); // no such row: the middle one
    SetComboToTag(&list, 10);
    // Each call raises the bound handler once with the new index: 40 is row 3, the missing 99
    // falls back to the middle row 5 / 2 = 2, and 10 is row 0.
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 0}));

    QComboBox empty;
    bool raised = false;
    ChangeEvents::Bind(&empty, [&] { raised = true; });
    // An empty list has no row to fall back to, so nothing is selected, the index stays -1 and the
    // handler is not raised.
    SetToTag(&empty, 1);
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_FALSE(raised);
}

TEST(Globals, ConfirmationsAnswerAsTheirButtonsSay)
{
    auto& p = TestSupport::Prompts();
    // Gestures are queued first and used up one per question, in order; Return takes the default,
    // which for this question answers false, the same as not deleting.
    p.PressReturn();
    EXPECT_FALSE(KillConfirm());
    p.ClickButton("Delete");
    EXPECT_TRUE(KillConfirm());
    p.PressEscape(); // dismissing must never delete
    EXPECT_FALSE(KillConfirm());
    ASSERT_EQ(p.shown.size(), 3u);
    EXPECT_EQ(p.shown[0].text, "Delete this record?");
    EXPECT_EQ(p.shown[0].explanation, "This action cannot be undone.");
    EXPECT_EQ(p.shown[0].buttons, (QStringList{"Don't delete", "Delete"}));
    EXPECT_EQ(p.shown[0].spec.icon, 3);

    // Clearing the record makes p.shown[0] the first prompt of the next group.
    p.shown.clear();
    p.ClickButton("Save");
    p.ClickButton("Cancel");
    p.ClickButton("Don't save");
    p.PressEscape();
    // AskSave reports 0 for Save, 1 for Cancel and 2 for Don't save, matched here against the four
    // gestures in the order they were queued.
    EXPECT_EQ(AskSave(), 0);
    EXPECT_EQ(AskSave(), 1);
    EXPECT_EQ(AskSave(), 2);
    EXPECT_EQ(AskSave(), 1); // closed without a button: cancel, never save
    EXPECT_EQ(p.shown[0].text, "Save changes?");
    EXPECT_EQ(p.shown[0].buttons, (QStringList{"Save", "Cancel", "Don't save"}));

    p.shown.clear();
    p.PressReturn();
    p.ClickButton("Yes");
    p.PressEscape();
    EXPECT_FALSE(AskModify());
    EXPECT_TRUE(AskModify());
    EXPECT_FALSE(AskModify());
    EXPECT_EQ(p.shown[0].text, "Do you really want to modify this database entry?");
    EXPECT_EQ(p.shown[0].buttons, (QStringList{"No", "Yes"}));

    p.shown.clear();
    p.ClickButton("Discard changes");
    p.PressReturn();
    EXPECT_TRUE(AskDiscardAbout("airfoil", "Clark Y", "Please enter the delta beta value."));
    // Without a name the text speaks of "the new" kind instead of quoting a name, as shown[1]
    // checks; Return answers false, the same as Cancel.
    EXPECT_FALSE(AskDiscardAbout("propeller", QString(), "It needs a name."));
    EXPECT_EQ(p.shown[0].text, "The airfoil \"Clark Y\" has changes that cannot be saved.");
    EXPECT_EQ(p.shown[0].explanation, "Please enter the delta beta value.");
    EXPECT_EQ(p.shown[0].buttons, (QStringList{"Cancel", "Discard changes"}));
    EXPECT_EQ(p.shown[1].text, "The new propeller has changes that cannot be saved.");
}

// A name is one line wherever it is shown, read in the order typed, with nothing
// unseen: control characters, line or paragraph separators and the format
// characters that reorder text or are invisible are blanks; everything else stays.
TEST(Globals, CleanNameTakesControlAndFormatCharactersAsBlanks)
{
    // Each unwanted character becomes exactly one blank, so the carriage return and line feed give
    // two blanks and the text keeps its length.
    EXPECT_EQ(CleanName(QStringLiteral("APC\t10x6\r\nE")), QStringLiteral("APC 10x6  E"));
    EXPECT_EQ(CleanName(QString::fromUtf8("a\u2028b\u2029c\u0085d\x7f")), QStringLiteral("a b c d "));
    struct Case {
        const char* what;
        const char* name;
        const char* stored;
    };
    // A character outside the 16-bit range takes two UTF-16 units yet becomes a single blank, as
    // the tag case shows, while the Arabic number sign stays because it is drawn.
    const Case cases[] = {
        {"right-to-left override", "12x8\u202E rpm", "12x8  rpm"},
        {"left-to-right override", "\u202D12x8", " 12x8"},
        {"embeddings and pop", "\u202A1\u202B2\u202C", " 1 2 "},
        {"isolates", "\u20661\u20672\u20683\u2069", " 1 2 3 "},
        {"marks", "a\u200Eb\u200Fc\u061Cd", "a b c d"},
        {"zero-width blank, non-joiner, joiner", "a\u200Bb\u200Cc\u200Dd", "a b c d"},
        {"word joiner, byte order mark", "a\u2060b\uFEFFc", "a b c"},
        {"soft hyphen, invisible times", "Ep\u00ADpler\u2062", "Ep pler "},
        {"a tag beyond 16 bits is one blank", "a\U000E0041b", "a b"},
        {"an Arabic number sign is drawn", "\u0600" "12", "\u0600" "12"},
        {"letters, marks and emoji stay", "Eppler E387 \"mod\" \u00e9e\u0301 \U0001F680 \u05D0\u05D1",
         "Eppler E387 \"mod\" \u00e9e\u0301 \U0001F680 \u05D0\u05D1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CleanName(QString::fromUtf8(c.name)), QString::fromUtf8(c.stored));
    }
}

// The same questions through the real message box, driven as a user would: the mapping of
// Return, Escape and the close button lives in the dialog, not in the scripted prompts.
TEST(Globals, RealDialogsTakeReturnAsTheDefaultAndNeverDeleteOnADismissal)
{
    enum class Gesture { Return, Escape, Close, Click };
    struct Case {
        const char* what;
        std::function<int()> ask;
        const char* message;
        Gesture gesture;
        const char* button; // for Click
        int answer;
    };
    // The bool questions are wrapped to return int so that all four share the ask signature and
    // one answer column: 0 for no, 1 for yes, and AskSave's own 0, 1 and 2.
    const auto kill = [] { return int(KillConfirm()); };
    const auto modify = [] { return int(AskModify()); };
    const auto discard = [] { return int(AskDiscardAbout("propeller", "Alpha", "It needs a name.")); };
    const char* discardText = "The propeller \"Alpha\" has changes that cannot be saved.";
    const char* killText = "Delete this record?";
    const char* saveText = "Save changes?";
    const char* modifyText = "Do you really want to modify this database entry?";
    const Case cases[] = {
        {"KillConfirm Return", kill, killText, Gesture::Return, nullptr, 0},
        {"KillConfirm Escape", kill, killText, Gesture::Escape, nullptr, 0},
        {"KillConfirm close", kill, killText, Gesture::Close, nullptr, 0},
        {"KillConfirm Delete", kill, killText, Gesture::Click, "Delete", 1},
        {"AskSave Return", AskSave, saveText, Gesture::Return, nullptr, 0},
        {"AskSave Escape", AskSave, saveText, Gesture::Escape, nullptr, 1},
        {"AskSave close", AskSave, saveText, Gesture::Close, nullptr, 1},
        {"AskSave Don't save", AskSave, saveText, Gesture::Click, "Don't save", 2},
        {"AskSave Cancel", AskSave, saveText, Gesture::Click, "Cancel", 1},
        {"AskModify Return", modify, modifyText, Gesture::Return, nullptr, 0},
        {"AskModify Escape", modify, modifyText, Gesture::Escape, nullptr, 0},
        {"AskModify close", modify, modifyText, Gesture::Close, nullptr, 0},
        {"AskModify Yes", modify, modifyText, Gesture::Click, "Yes", 1},
        {"AskDiscard Return", discard, discardText, Gesture::Return, nullptr, 0},
        {"AskDiscard Escape", discard, discardText, Gesture::Escape, nullptr, 0},
        {"AskDiscard close", discard, discardText, Gesture::Close, nullptr, 0},
        {"AskDiscard Discard changes", discard, discardText, Gesture::Click, "Discard changes", 1},
    };

    // Replaces the scripted prompts with real message boxes, so the dialog's own key handling
    // decides each answer.
    Prompts::Install(std::make_unique<QtPrompts>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown;
        // Polls from inside the dialog's own event loop until the dialog is up.
        QTimer driver;
        // A zero interval makes the timer fire on each pass of whichever event loop runs; c.ask()
        // opens the dialog's modal loop, so the handler runs while the question is on screen.
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Until the message box is the visible active modal widget, the handler returns and
            // tries again on the next pass.
            if (box == nullptr || !box->isVisible())
                return;
            // Stopping first keeps the gesture from being sent twice, and an inactive timer
            // afterwards is the proof, checked below, that the dialog was found.
            driver.stop();
            shown = box->text();
            // Keys go to the focused widget, as typed keys would, falling back to the box itself
            // when nothing in it has focus.
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
            switch (c.gesture) {
            case Gesture::Return:
                QTest::keyClick(focus, Qt::Key_Return);
                break;
            case Gesture::Escape:
                QTest::keyClick(focus, Qt::Key_Escape);
                break;
            case Gesture::Close:
                // Closing the window handle stands for the title bar's close button, which must
                // count as a dismissal rather than a choice.
                box->windowHandle()->close();
                break;
            case Gesture::Click:
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String(c.button))
                        b->click();
                break;
            }
            // If the gesture left the dialog open, rejecting it ends the modal loop so c.ask()
            // returns and the test does not hang.
            if (box->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                box->done(QDialog::Rejected);
            }
        });
        driver.start();
        // Escape and close on AskSave answer 1, Cancel, never 0; on the other three questions
        // every gesture but the named click answers 0.
        EXPECT_EQ(c.ask(), c.answer);
        EXPECT_FALSE(driver.isActive()); // the dialog was there
        EXPECT_EQ(shown.toStdString(), c.message);
    }
}

TEST(Globals, IsFileErrorNamesTheCode)
{
    auto& p = TestSupport::Prompts();
    // Code 0 is not an error and shows nothing; each other code here answers true and shows one
    // message, a fixed text for 100 to 105 and "File error" with the number otherwise, as 37
    // shows.
    EXPECT_FALSE(IsFileError(0));
    EXPECT_TRUE(p.shown.empty());
    struct Case { int code; const char* message; };
    const Case cases[] = {{100, "Target not existing"}, {101, "File not found"}, {102, "Permission denied"},
                          {103, "No memory"}, {104, "File is in use"}, {105, "Invalid name"}, {37, "File error 37"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(IsFileError(c.code));
        EXPECT_EQ(p.Messages().last().toStdString(), c.message);
    }
}

TEST(Globals, WindowExistsOnlyForVisibleOpenWindows)
{
    EXPECT_FALSE(WindowExists(nullptr));
    auto* w = new QWidget;
    // Closing deletes the widget, so afterwards only the QPointer can tell whether it still
    // exists.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A widget that was created but never shown does not count.
    EXPECT_FALSE(WindowExists(w)); // open but hidden
    w->show();
    EXPECT_TRUE(WindowExists(w));
    QPointer<QWidget> ref(w);
    w->close();
    // Deletion on close is deferred; delivering the pending DeferredDelete events runs it now, so
    // ref turns null and WindowExists is asked about a null pointer.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ref.isNull());
    EXPECT_FALSE(WindowExists(ref));
}

TEST(Globals, GetMaxStartsAtZeroAndGetMinAtTenNines)
{
    const std::vector<double> negatives{-3, -1};
    const std::vector<double> values{5, 2, 8};
    // GetMax starts from 0, so values that are all negative give 0, as does a count of 0; only the
    // first count values are looked at, so 2 of {5, 2, 8} gives 5.
    EXPECT_EQ(GetMax(negatives, 2), 0);
    EXPECT_EQ(GetMax(values, 3), 8);
    EXPECT_EQ(GetMax(values, 2), 5);
    EXPECT_EQ(GetMax(values, 0), 0);
    EXPECT_EQ(GetMin(values, 3), 2);
    // GetMin starts from 9999999999.0, which comes back for a count of 0 and when every value lies
    // above it, such as 1e11.
    EXPECT_EQ(GetMin(values, 0), 9999999999.0);
    EXPECT_EQ(GetMin(std::vector<double>{1e11}, 1), 9999999999.0);
    EXPECT_EQ(GetMax(values, 50), 8); // never reads past the array
}

TEST(Globals, PicturesBecomeFileBytesAndBack)
{
    // A null image gives no bytes, and bytes that are empty, plain text or a PNG signature
    // followed by garbage give a null image.
    EXPECT_TRUE(Pic2String(QImage()).isEmpty());
    EXPECT_TRUE(String2Pic(QByteArray()).isNull());
    EXPECT_TRUE(String2Pic(QByteArray("no picture at all, just text")).isNull());
    // The length is passed because the data holds zero bytes, where the plain C-string constructor
    // would stop.
    EXPECT_TRUE(String2Pic(QByteArray("\x89PNG\r\n\x1a\n\x00\x00garbage", 18)).isNull());

    QImage pic(180, 40, QImage::Format_RGB32);
    pic.fill(Qt::white);
    // The blue rectangle covers x 10 to 59 and y 10 to 29, so the sampled pixel (20, 20) lies
    // inside it and must come back with exactly the same value.
    QPainter(&pic).fillRect(10, 10, 50, 20, Qt::blue);
    const QByteArray bytes = Pic2String(pic);
    ASSERT_FALSE(bytes.isEmpty());
    const QImage back = String2Pic(bytes);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), pic.size());
    EXPECT_EQ(back.pixel(20, 20), pic.pixel(20, 20));
}

TEST(Globals, PicturesOfOtherFormatsAreRead)
{
    QImage pic(30, 20, QImage::Format_RGB32);
    pic.fill(Qt::red);
    // The smallest GIF: one white pixel (Qt reads GIF but cannot write it).
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    EXPECT_EQ(String2Pic(gif).size(), QSize(1, 1));
    // Each picture is written into an in-memory buffer in that format, so String2Pic reads real
    // file bytes of each kind without touching the disk.
    for (const char* format : {"bmp", "jpeg", "png", "tiff"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(pic.save(&buffer, format)) << format;
        EXPECT_EQ(String2Pic(bytes).size(), pic.size()) << format;
    }
}

// A phone's picture stands as the phone was held: the EXIF orientation is applied
// when stored picture bytes are read (a 40 x 20 picture, left half red, right blue).
TEST(Globals, StoredPicturesStandAsTheirOrientationSays)
{
    struct Case {
        int orientation;
        QSize size;
        // Colours at a quarter and at three quarters along the longer side.
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {1, {40, 20}, "red", "blue"},
        {3, {40, 20}, "blue", "red"},  // turned half round
        {6, {20, 40}, "red", "blue"},  // a quarter clockwise: the left edge on top
        {8, {20, 40}, "blue", "red"},  // a quarter the other way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QImage pic = String2Pic(ExifJpeg::WithOrientation(ExifJpeg::RedBlue(40, 20), c.orientation));
        ASSERT_EQ(pic.size(), c.size);
        // Samples lie on the centre line along the longer side: for orientation 6 the picture is
        // 20 x 40, so (10, 10) must be red and (10, 30) blue.
        const bool wide = c.size.width() > c.size.height();
        const int w = c.size.width(), h = c.size.height();
        EXPECT_EQ(ExifJpeg::ColourAt(pic, wide ? w / 4 : w / 2, wide ? h / 2 : h / 4), QLatin1String(c.first));
        EXPECT_EQ(ExifJpeg::ColourAt(pic, wide ? 3 * w / 4 : w / 2, wide ? h / 2 : 3 * h / 4), QLatin1String(c.last));
    }
}

namespace {
struct Pt { double x, y; };
// Bezier1 rewrites x and y in place and returns the new point count; the vectors are taken by
// value so each case starts from fresh copies, and both must be resized to that count.
std::vector<Pt> resample(std::vector<double> x, std::vector<double> y)
{
    const int n = int(x.size());
    const int count = Bezier1(x, y, n);
    EXPECT_EQ(std::size_t(count), x.size());
    EXPECT_EQ(x.size(), y.size());
    std::vector<Pt> out;
    for (int i = 0; i < count; ++i)
        out.push_back({x[std::size_t(i)], y[std::size_t(i)]});
    return out;
}
void expectPoints(const std::vector<Pt>& got, const std::vector<Pt>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    }
}
} // namespace

TEST(Bezier1, ResamplesSegmentsToStepsOfAtMostOneUnit)
{
    // A segment of 3.5 is cut into four equal steps of 0.875, giving points at 0, 0.875, 1.75 and
    // 2.625 without the segment's end point.
    expectPoints(resample({0, 3.5}, {0, 0}), {{0, 0}, {0.875, 0}, {1.75, 0}, {2.625, 0}});
    expectPoints(resample({0, 0}, {0, 2}), {{0, 0}, {0, 1}});
    expectPoints(resample({0, 1}, {0, 0}), {{0, 0}, {1, 0}});
    expectPoints(resample({0, 0.5}, {0, 0}), {{0, 0}, {0.5, 0}});
    expectPoints(resample({4, 4}, {4, 4}), {{4, 4}, {4, 4}});
    expectPoints(resample({0, 0.5, 0.9, 3}, {0, 0, 0, 0}),
                 {{0, 0}, {0.5, 0}, {0, 0}, {0.9, 0}, {0, 0}, {1, 0}, {2, 0}});

    // Three segments of 10 at unit steps give 30 points, the last at 29.
    const auto line = resample({0, 10, 20, 30}, {0, 0, 0, 0});
    ASSERT_EQ(line.size(), 30u);
    EXPECT_NEAR(line.back().x, 29, 1e-12);
}

TEST(Bezier1, ShortInputStaysAndBadInputStaysBounded)
{
    std::vector<double> x{7}, y{8};
    // With one or no point the count comes back as given and x is left as it was.
    EXPECT_EQ(Bezier1(x, y, 1), 1);
    EXPECT_EQ(Bezier1(x, y, 0), 0);
    EXPECT_EQ(x, std::vector<double>{7});

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinite, NaN and huge coordinates must still give a bounded count; only the limit of 20
    // points is checked.
    std::vector<double> bx{0, inf, 0, 1e300, 2}, by{0, 0, nan, 0, 0};
    const int count = Bezier1(bx, by, 5);
    EXPECT_LE(count, 20);

    std::vector<double> sx{0, 1}, sy{0};
    // Arrays of unequal length make Bezier1 throw, and sx still holds its two elements afterwards.
    EXPECT_THROW(Bezier1(sx, sy, 2), std::exception);
    EXPECT_EQ(sx.size(), 2u); // the caller's arrays stay
}
