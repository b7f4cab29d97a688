// The airfoil picture well: fitting dropped pictures, refusing files that are no
// pictures, and opening polar diagram windows.
#include "AirfoilEditorTestSupport.h"
#include "ExifJpeg.h"

#include "airfoileditor/PictureFit.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"

#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace AirfoilTest;

namespace {

// A picture of horizontal bands, top to bottom: (colour, rows) each.
QImage Bands(int width, std::initializer_list<std::pair<QRgb, int>> bands)
{
    int height = 0;
    for (const auto& b : bands)
        height += b.second;
    QImage image(width, height, QImage::Format_RGB32);
    int y = 0;
    for (const auto& [color, rows] : bands) {
        for (int r = 0; r < rows; ++r, ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, color);
    }
    return image;
}

// The colour of each row of image, at its middle column, run-length coded: "red*40".
QStringList RowColors(const QImage& image)
{
    auto name = [](QRgb c) {
        switch (c & 0xFFFFFF) {
        case 0xFF0000: return QStringLiteral("red");
        case 0x00FF00: return QStringLiteral("green");
        case 0x0000FF: return QStringLiteral("blue");
        case 0xFFFFFF: return QStringLiteral("white");
        default: return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    };
    QStringList runs;
    QString last;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QString c = name(image.pixel(image.width() / 2, y));
        if (c != last && count > 0) {
            runs << QStringLiteral("%1*%2").arg(last).arg(count);
            count = 0;
        }
        last = c;
        ++count;
    }
    runs << QStringLiteral("%1*%2").arg(last).arg(count);
    return runs;
}

// A picture transparent but for a red disc filling its middle.
QImage RedDisc(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF0000));
    const int d = std::min(width, height);
    p.drawEllipse(QRect((width - d) / 2, (height - d) / 2, d, d));
    return image;
}

// Pixels that are neither white, red nor a mix of the two (the disc's soft edge):
// what is left of another picture.
int Foreign(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qGreen(c) != qBlue(c) || qRed(c) < qGreen(c) || qAlpha(c) != 255)
                ++n;
        }
    return n;
}

struct Fixture {
    Database data;
    QTemporaryDir files;
    int32_t foil = 0;
    MainWindow* main = nullptr;
    Editor* e = nullptr;
    explicit Fixture(bool stored = true)
    {
        data.Fill([&](ClassDB* db) { foil = AddAirfoil(db, QStringLiteral("Foil")); });
        main = ShownMain(data);
        e = EditAirfoil(main, stored ? foil : 0);
    }
    ~Fixture() { e->PushSave->setEnabled(false); }
    QString Save(const QImage& image, const QString& name)
    {
        const QString path = files.filePath(name);
        image.save(path);
        return path;
    }
};

} // namespace

TEST(ProfDialogPicture, FitCropsTallSourcesAndLetterboxesWideOnes)
{
    struct Case {
        int ws, hs;
        bool crop;
        QRect source, target;
    };
    const Case cases[] = {
        {360, 160, true, {0, 40, 360, 80}, {0, 0, 180, 40}},
        {1800, 40, false, {0, 0, 1800, 40}, {0, 18, 180, 4}},
        {360, 80, false, {0, 0, 360, 80}, {0, 0, 180, 40}},
        {90, 20, false, {0, 0, 90, 20}, {0, 0, 180, 40}},
        {100, 100, true, {0, 39, 100, 22}, {0, 0, 180, 40}},
        {1, 100000, true, {0, 50000, 1, 1}, {0, 0, 180, 40}}, // thinner than a row: one row
        {100000, 1, false, {0, 0, 100000, 1}, {0, 19, 180, 0}},
    };
    for (const Case& c : cases) {
        const PictureFit fit = PictureFit::For(c.ws, c.hs, 180, 40);
        EXPECT_EQ(fit.crop, c.crop) << c.ws << "x" << c.hs;
        EXPECT_EQ(fit.source, c.source) << c.ws << "x" << c.hs;
        EXPECT_EQ(fit.target, c.target) << c.ws << "x" << c.hs;
    }
}

// A drop changes the record's picture only: the file keeps its picture until Save.
TEST(ProfDialogPicture, ADropFillsThePictureOfAStoredAirfoil)
{
    Fixture f;
    const QString tall = f.Save(Bands(360, {{0xFF0000, 40}, {0x00FF00, 80}, {0x0000FF, 40}}), QStringLiteral("tall.png"));
    f.e->Canv_DropObject(tall);
    EXPECT_EQ(f.e->prof->pic.size(), QSize(180, 40));
    EXPECT_EQ(RowColors(f.e->prof->pic), QStringList{"green*40"});
    EXPECT_EQ(RowColors(f.e->Canv->Backdrop()), QStringList{"green*40"});
    EXPECT_TRUE(f.e->PushSave->isEnabled());
    ClassProfile stored(f.main->db.get());
    stored.DB2Profil(f.foil);
    EXPECT_EQ(RowColors(stored.pic), QStringList{"#336699*40"});

    // A wide picture is a band in the middle; what was there before is gone.
    const QString wide = f.Save(Bands(1800, {{0x0000FF, 40}}), QStringLiteral("wide.bmp"));
    f.e->Canv_DropObject(wide);
    EXPECT_EQ(RowColors(f.e->prof->pic), (QStringList{"white*18", "blue*4", "white*18"}));

    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    f.e->PushSave_Action();
    stored.DB2Profil(f.foil);
    EXPECT_EQ(RowColors(stored.pic), (QStringList{"white*18", "blue*4", "white*18"}));
}

// A new airfoil gets its 180 x 40 picture from the drop; a stored picture of another
// size or of a palette keeps its size and takes the drop too.
TEST(ProfDialogPicture, TheTargetIsMadeWhenMissingAndKeepsItsSize)
{
    Fixture f(false);
    ASSERT_TRUE(f.e->prof->pic.isNull());
    const QString square = f.Save(Bands(100, {{0xFF0000, 39}, {0x00FF00, 22}, {0x0000FF, 39}}), QStringLiteral("sq.tif"));
    f.e->Canv_DropObject(square);
    EXPECT_EQ(f.e->prof->pic.size(), QSize(180, 40));
    EXPECT_EQ(RowColors(f.e->prof->pic), QStringList{"green*40"});
    EXPECT_FALSE(f.e->PushSave->isEnabled()); // an empty new airfoil is not worth saving

    QImage palette(90, 20, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0)});
    palette.fill(0);
    f.e->prof->SetPic(palette);
    const QString small = f.Save(Bands(45, {{0x0000FF, 10}}), QStringLiteral("small.png"));
    f.e->Canv_DropObject(small);
    EXPECT_EQ(f.e->prof->pic.size(), QSize(90, 20));
    EXPECT_EQ(RowColors(f.e->prof->pic), QStringList{"blue*20"});
}

// A dropped picture replaces the picture whole, whatever its shape and size:
// transparent parts and the bands beside it are white, none of the old picture
// shows through, also where a stored picture is larger than a new one.
TEST(ProfDialogPicture, TheDroppedPictureAloneOnWhite)
{
    Fixture f;
    const QImage old = f.e->prof->pic;
    struct Case {
        const char* what;
        QSize source;
        QSize target;
    };
    const Case cases[] = {
        {"tall, cropped", {200, 600}, {180, 40}},
        {"wide, a band", {1800, 100}, {180, 40}},
        {"wide, onto a larger stored picture", {1800, 100}, {360, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.e->prof->SetPic(old.scaled(c.target));
        ASSERT_GT(Foreign(f.e->prof->pic), 0);
        const QString path = f.Save(RedDisc(c.source.width(), c.source.height()), QStringLiteral("disc.png"));
        f.e->Canv_DropObject(path);
        const QImage& pic = f.e->prof->pic;
        EXPECT_EQ(pic.size(), c.target);
        EXPECT_EQ(Foreign(pic), 0);
        EXPECT_EQ(pic.pixel(pic.width() / 2, pic.height() / 2) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(pic.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    }
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

// A large picture is read already scaled down to what the well needs, rather than
// refused for the memory it would take at its full size.
TEST(ProfDialogPicture, ALargePictureIsTaken)
{
    Fixture f;
    QImage large(7000, 5000, QImage::Format_RGB888);
    large.fill(Qt::white);
    {
        QPainter p(&large);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF0000));
        p.drawEllipse(QRect(2500, 1500, 2000, 2000));
    }
    const QString path = f.Save(large, QStringLiteral("large.png"));
    large = QImage();
    f.e->Canv_DropObject(path);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    const QImage& pic = f.e->prof->pic;
    EXPECT_EQ(Foreign(pic), 0);
    EXPECT_EQ(pic.pixel(90, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pic.pixel(10, 20) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(f.e->PushSave->isEnabled());
}

// Where a picture is still refused for its size (here under a small limit: one the
// reader cannot scale as it reads, one narrower than the well), the message says so.
TEST(ProfDialogPicture, APictureTooLargeToReadIsNamedWithItsSize)
{
    Fixture f;
    struct Limit {
        int old = QImageReader::allocationLimit();
        Limit() { QImageReader::setAllocationLimit(1); }
        ~Limit() { QImageReader::setAllocationLimit(old); }
    } limit;
    QImage tall(300, 1000, QImage::Format_RGB32);
    tall.fill(Qt::red);
    QImage square(2000, 2000, QImage::Format_RGB32);
    square.fill(Qt::red);
    const QString paths[] = {f.Save(tall, QStringLiteral("tall.png")), f.Save(square, QStringLiteral("square.bmp"))};
    auto& p = TestSupport::Prompts();
    for (const QString& path : paths)
        f.e->Canv_DropObject(path);
    EXPECT_EQ(p.Messages(), (QStringList{"The picture \"tall.png\" is too large to be read: 300 × 1000 pixels.",
                                         "The picture \"square.bmp\" is too large to be read: 2000 × 2000 pixels."}));
    EXPECT_EQ(RowColors(f.e->prof->pic), QStringList{"#336699*40"});
}

// Files that are no pictures, too large or unreadable get a message and change nothing.
TEST(ProfDialogPicture, BadFilesAreRefusedWithAMessage)
{
    Fixture f;
    QFile big(f.files.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(ProfDialog::MaxPictureFileBytes + 1)); // sparse, no disk space
    big.close();
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {TestSupport::DataPath(QStringLiteral("airfoil_pic_not_a_picture.png")),
         "The file \"airfoil_pic_not_a_picture.png\" could not be read as a picture."},
        {TestSupport::DataPath(QStringLiteral("airfoil_pic_huge.png")),
         "The file \"airfoil_pic_huge.png\" could not be read as a picture."},
        {big.fileName(), "The file \"big.png\" is too large for an airfoil picture."},
        {f.files.filePath(QStringLiteral("gone.jpg")), "The file \"gone.jpg\" could not be opened: No such file or directory"},
    };
    auto& p = TestSupport::Prompts();
    for (const Case& c : cases) {
        p.shown.clear();
        f.e->Canv_DropObject(c.path);
        EXPECT_EQ(p.Messages(), QStringList{c.message});
        EXPECT_EQ(RowColors(f.e->prof->pic), QStringList{"#336699*40"});
        EXPECT_FALSE(f.e->PushSave->isEnabled());
    }
    p.shown.clear();
    f.e->Canv_DropObject(QString()); // a drop without a file
    EXPECT_TRUE(p.shown.empty());
}

// A phone's picture held upright is stored turned a quarter, with EXIF orientation 6:
// it is read upright, also when it is read already scaled down. Left half red,
// right half blue in the file, it stands red above blue, and so fills the well.
TEST(ProfDialogPicture, APhonesPictureStandsAsItWasTaken)
{
    struct Case {
        QSize file;  // the picture's size in the file
        QSize read;  // as read for the well, upright
    };
    const Case cases[] = {
        {{20, 90}, {90, 20}},
        {{200, 900}, {360, 80}}, // read scaled to twice the well's width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.width());
        const QByteArray bytes = ExifJpeg::WithOrientation(ExifJpeg::RedBlue(c.file.width(), c.file.height()), 6);
        const PictureFit::Read read = PictureFit::From(bytes, ClassProfile::PicWidth);
        EXPECT_EQ(read.size, c.file.transposed());
        ASSERT_EQ(read.image.size(), c.read);
        EXPECT_EQ(ExifJpeg::ColourAt(read.image, c.read.width() / 2, c.read.height() / 4), QStringLiteral("red"));
        EXPECT_EQ(ExifJpeg::ColourAt(read.image, c.read.width() / 2, 3 * c.read.height() / 4), QStringLiteral("blue"));
    }

    Fixture f;
    const QString path = f.files.filePath(QStringLiteral("phone.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ExifJpeg::WithOrientation(ExifJpeg::RedBlue(20, 90), 6));
    file.close();
    f.e->Canv_DropObject(path);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    for (const QImage& shown : {f.e->prof->pic, f.e->Canv->Backdrop()}) {
        ASSERT_EQ(shown.size(), QSize(180, 40));
        for (int x : {20, 160}) {
            EXPECT_EQ(ExifJpeg::ColourAt(shown, x, 8), QStringLiteral("red")) << x;
            EXPECT_EQ(ExifJpeg::ColourAt(shown, x, 32), QStringLiteral("blue")) << x;
        }
    }
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    f.e->PushSave_Action();
    ClassProfile stored(f.main->db.get());
    ASSERT_EQ(stored.DB2Profil(f.foil), f.foil);
    EXPECT_EQ(ExifJpeg::ColourAt(stored.pic, 160, 8), QStringLiteral("red"));
    EXPECT_EQ(ExifJpeg::ColourAt(stored.pic, 160, 32), QStringLiteral("blue"));
}

TEST(ProfDialogPicture, TheWellTakesPictureFilesOnly)
{
    Fixture f;
    for (const char* name : {"a.jpg", "a.JPEG", "a.jfif", "a.png", "a.gif", "a.bmp", "a.tif", "a.tiff"})
        EXPECT_TRUE(ProfDialog::IsPictureFile(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.rpd", "a.prf", "a.txt", "a", "a.png.txt"})
        EXPECT_FALSE(ProfDialog::IsPictureFile(QString::fromLatin1(name))) << name;

    // Through the canvas, as the desktop drops it.
    const QString png = f.Save(Bands(180, {{0xFF0000, 40}}), QStringLiteral("red.png"));
    for (const QString& path : {f.files.filePath(QStringLiteral("notes.txt")), png}) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.e->Canv, &enter);
        EXPECT_EQ(enter.isAccepted(), path == png);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.e->Canv, &drop);
    }
    EXPECT_EQ(RowColors(f.e->prof->pic), QStringList{"red*40"});
}

TEST(ProfDialogPicture, EveryDoubleClickOpensADiagramAndTheEditorFollowsTheNewest)
{
    Fixture f;
    f.e->Canv->TickCount = [] { return 100; };
    auto click = [&] {
        QTest::mouseClick(f.e->Canv, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(f.e->Canv, Qt::LeftButton, {}, QPoint(21, 20));
    };
    click();
    QPointer<PolarDiagram> first = f.e->poldgm;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    click();
    QPointer<PolarDiagram> second = f.e->poldgm;
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
}

// A picture saved in the airfoil editor reaches every window that shows the
// airfoil, the main window and the propeller editor, after whatever came before:
// a propeller save (which shows the propeller again, and so asks the airfoil editor
// for the airfoil it shows already), Edit > Airfoil on the airfoil shown, another
// airfoil asked for and refused at the question about the unsaved changes; and a
// picture saved before it.
TEST(ProfDialogPicture, ASavedPictureReachesEveryWindowThatShowsTheAirfoil)
{
    auto& p = TestSupport::Prompts();
    const struct {
        const char* what;
        std::function<void(MainWindow*, PropDialog*, ProfDialog*)> before;
    } cases[] = {
        {"nothing", [](MainWindow*, PropDialog*, ProfDialog*) {}},
        {"a propeller save",
         [&p](MainWindow*, PropDialog* props, ProfDialog*) {
             props->EditF[0]->selectAll();
             QTest::keyClicks(props->EditF[0], QStringLiteral("280"));
             QTest::keyClick(props->EditF[0], Qt::Key_Return);
             p.ClickButton(QStringLiteral("Yes"));
             props->PushB_Action(2);
         }},
        {"Edit > Airfoil", [](MainWindow* main, PropDialog*, ProfDialog*) { main->_EditProfile_Action(); }},
        {"another airfoil refused",
         [&p](MainWindow* main, PropDialog*, ProfDialog* foils) {
             TypeField(foils, 0, QStringLiteral("2.5"));
             p.ClickButton(QStringLiteral("Cancel"));
             main->ItemEditWindow(QStringLiteral("Profile"), foils->Combo->itemData(2).toInt());
         }},
    };
    QTemporaryDir files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database data;
        int32_t foil = 0, propeller = 0;
        data.Fill([&](ClassDB* db) {
            foil = AddAirfoil(db, QStringLiteral("Foil"));
            AddAirfoil(db, QStringLiteral("Other"));
            propeller = MainWindowTest::AddPropeller(db, QStringLiteral("Alpha"), foil);
        });
        QPointer<MainWindow> main = ShownMain(data, propeller);
        main->ItemEditWindow(QStringLiteral("Props"), propeller);
        QPointer<PropDialog> props = dynamic_cast<PropDialog*>(main->PropDia.data());
        ASSERT_TRUE(props && QTest::qWaitFor([&] { return !props->inhibit; }, 2000));
        main->ItemEditWindow(QStringLiteral("Profile"), foil);
        QPointer<ProfDialog> foils = dynamic_cast<ProfDialog*>(main->profdia.data());
        ASSERT_TRUE(foils && Settle(foils));
        c.before(main, props, foils);
        ASSERT_EQ(foils->prof->id, foil);
        ASSERT_EQ(p.PendingAnswers(), 0u);
        for (const auto& [colour, name] : {std::pair{0x00FF00u, "green"}, std::pair{0x0000FFu, "blue"}}) {
            SCOPED_TRACE(name);
            QImage picture(180, 40, QImage::Format_RGB32);
            picture.fill(colour);
            const QString file = files.filePath(QStringLiteral("%1.png").arg(QLatin1String(name)));
            ASSERT_TRUE(picture.save(file));
            foils->Canv_DropObject(file);
            p.ClickButton(QStringLiteral("Yes"));
            foils->PushSave_Action();
            ClassProfile stored(main->db.get());
            stored.DB2Profil(foil);
            const QStringList shown{QStringLiteral("%1*40").arg(QLatin1String(name))};
            ASSERT_EQ(RowColors(stored.pic), shown);
            EXPECT_EQ(RowColors(main->canv_pic->Backdrop()), shown);
            EXPECT_EQ(RowColors(props->Canv_pic->Backdrop()), shown);
        }
        EXPECT_EQ(p.PendingAnswers(), 0u);
        for (QWidget* w : QApplication::topLevelWidgets())
            TestSupport::CloseDroppingEdits(w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        p.shown.clear();
    }
}
