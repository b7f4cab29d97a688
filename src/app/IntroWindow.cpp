#include "IntroWindow.h"
#include "App.h"

#include "platform/ExceptionBarrier.h"
#include "platform/MenuCommands.h"
#include "platform/PainterGraphics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// A resource compiled into a static library is linked only when something names
// it; the call must stand outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(harnveld_app);
}

namespace {

QLabel* makeText(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
                 int textSize, bool bold, Qt::Alignment align, bool multiLine, bool visible)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, width, height);
    QFont font = QApplication::font();
    // Size 0 is the system font's standard size.
    font.setPixelSize(textSize > 0 ? textSize : 12);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(align | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    label->setWordWrap(multiLine);
    label->setTextFormat(Qt::PlainText);
    label->setVisible(visible);
    return label;
}

// The stored backdrop has one pixel a point. A screen of more device pixels a point
// gets it drawn at its ratio, as sharp as the texts on it; all of the drawing is in
// points of the 640 x 440 content area.
constexpr int BackdropWidth = 640;
constexpr int BackdropHeight = 440;
const QPointF Hub(420, 165);

void drawSky(QPainter& p)
{
    // Deep blue at the top, paling to white where the texts stand.
    QLinearGradient sky(0, 0, 0, BackdropHeight);
    const std::pair<double, QRgb> stops[] = {{0, 0x2f6db5}, {190, 0x85b4df}, {220, 0x92bfe5}, {260, 0xaacfed},
                                             {300, 0xc8e0f4}, {330, 0xdfedf9}, {360, 0xeff6fc}, {400, 0xf7fbfd},
                                             {440, 0xffffff}};
    for (const auto& [y, rgb] : stops)
        sky.setColorAt(y / BackdropHeight, QColor::fromRgb(rgb));
    p.fillRect(QRectF(0, 0, BackdropWidth, BackdropHeight), sky);

    // Fading evenly from the hub, then quickly at its rim.
    QRadialGradient glow(Hub, 149);
    glow.setColorAt(0, QColor(255, 255, 255, 89));
    glow.setColorAt(0.906, QColor(255, 255, 255, 24));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, BackdropWidth, BackdropHeight), glow);
}

// A diagram's grid and two curves across the lower half, as in the program's windows.
void drawChart(QPainter& p)
{
    QPen grid(QColor(255, 255, 255, 36), 2);
    grid.setCapStyle(Qt::FlatCap);
    p.setPen(grid);
    for (int y = 200; y < BackdropHeight; y += 40)
        p.drawLine(QPointF(0, y), QPointF(BackdropWidth, y));
    for (int x = 20; x <= 620; x += 40)
        p.drawLine(QPointF(x, 200), QPointF(x, BackdropHeight));

    // Over u = 0 ... 1 from x = 20.5 to x = 620.5: a falling curve and a rising and falling one.
    QPainterPath falling;
    QPainterPath rising;
    for (int i = 0; i <= 120; ++i) {
        const double u = i / 120.0;
        const double x = 20.5 + 600 * u;
        const QPointF f(x, 250 + 170 * u * u);
        const QPointF r(x, 429 - 755.6 * u + 1021.5 * u * u - 264.4 * u * u * u);
        if (i == 0) {
            falling.moveTo(f);
            rising.moveTo(r);
        } else {
            falling.lineTo(f);
            rising.lineTo(r);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3c, 0x6f, 0xae, 150), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(falling);
    p.setPen(QPen(QColor(0xcc, 0x55, 0x55, 140), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(rising);
}

// Faint arcs around the hub, as a turning propeller leaves them: six above it and
// six below, each 4 points inside the one before, 12 degrees on and fainter.
void drawArcs(QPainter& p)
{
    const int alpha[6] = {60, 55, 45, 35, 30, 20};
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 6; ++k) {
        p.setPen(QPen(QColor(255, 255, 255, alpha[k]), 2, Qt::SolidLine, Qt::FlatCap));
        const double radius = 140 - 4 * k;
        const QRectF box(Hub.x() - radius, Hub.y() - radius, 2 * radius, 2 * radius);
        // Degrees counterclockwise from three o'clock, in sixteenths.
        for (const double from : {19.5 + 12 * k, 199.5 + 12 * k})
            p.drawArc(box, int(from * 16), 71 * 16);
    }
}

// One blade from the hub outwards along x, its lit edge toward negative y.
QPainterPath bladeOutline()
{
    const QPointF edge[] = {{16, -7},   {22, -9.4},  {46, -16},  {70, -18.4}, {94, -17.4}, {118, -13},
                            {134, -7.4}, {142, -3},   {146, 2.5}, {142, 7.9},  {134, 10.8}, {118, 13.3},
                            {94, 14.6},  {70, 14.9},  {46, 12.8}, {22, 9.5},   {16, 7}};
    const int n = int(std::size(edge));
    // Smooth through the midpoints, each point a control point.
    QPainterPath path;
    path.moveTo((edge[0] + edge[1]) / 2);
    for (int i = 1; i < n; ++i)
        path.quadTo(edge[i], (edge[i] + edge[(i + 1) % n]) / 2);
    path.quadTo(edge[0], (edge[0] + edge[1]) / 2);
    path.closeSubpath();
    return path;
}

void drawPropeller(QPainter& p)
{
    const QPainterPath blade = bladeOutline();
    QLinearGradient wood(0, -18, 0, 15);
    wood.setColorAt(0, QColor(0x7a, 0x53, 0x31));
    wood.setColorAt(0.39, QColor(0xb8, 0x86, 0x52));
    wood.setColorAt(1, QColor(0x55, 0x38, 0x20));
    for (double turn : {-29.5, 150.5}) {
        p.save();
        p.translate(Hub);
        p.rotate(turn);
        p.setBrush(wood);
        p.setPen(QPen(QColor(0x3c, 0x26, 0x16), 1));
        p.drawPath(blade);
        p.restore();
    }

    QRadialGradient metal(Hub + QPointF(-3, -3), 18, Hub + QPointF(-3, -3));
    metal.setColorAt(0, QColor(0xf2, 0xf3, 0xf4));
    metal.setColorAt(0.5, QColor(0xc6, 0xc9, 0xcd));
    metal.setColorAt(1, QColor(0x72, 0x79, 0x82));
    p.setBrush(metal);
    p.setPen(QPen(QColor(0x5a, 0x60, 0x68), 1));
    p.drawEllipse(Hub, 17, 17);
}

} // namespace

namespace {

// Beyond four device pixels a point the picture is enlarged, as any picture is.
qreal drawnRatio(qreal ratio)
{
    return std::min<qreal>(ratio, 4);
}

std::vector<QImage>& drawnBackdrops()
{
    static std::vector<QImage> drawn;
    return drawn;
}

} // namespace

bool HarnveldrotReady(qreal ratio)
{
    if (ratio <= 1)
        return true;
    for (const QImage& picture : drawnBackdrops())
        if (picture.devicePixelRatio() == drawnRatio(ratio))
            return true;
    return false;
}

QImage Harnveldrot(qreal ratio)
{
    static const QImage stored = [] {
        initResources();
        return QImage(QStringLiteral(":/app/Harnveldrot.png"));
    }();
    if (ratio <= 1)
        return stored;
    const qreal r = drawnRatio(ratio);
    std::vector<QImage>& drawn = drawnBackdrops();
    for (const QImage& picture : drawn)
        if (picture.devicePixelRatio() == r)
            return picture;
    QImage picture(QSize(BackdropWidth, BackdropHeight) * r, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(r);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        drawSky(p);
        drawChart(p);
        drawArcs(p);
        drawPropeller(p);
    }
    drawn.push_back(picture);
    return picture;
}

IntroWindow::IntroWindow()
{
    Layout();
}

void IntroWindow::Layout()
{
    setObjectName(QStringLiteral("IntroWindow"));
    setWindowTitle(QStringLiteral("Harnveld"));
    // The backdrop is painted over the content area at the ratio of the screen the
    // window is on; the surface under it is light, and so the texts on it dark.
    SetLightSurface(Qt::white);
    Content()->installEventFilter(this);
    SetFixedContent(640, 440, false, false);
    // The application's bar, so its commands (and Close Window) work here too.
    App::InstallMenuBar(this);
}

void IntroWindow::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

void IntroWindow::_CreateControls0()
{
    QWidget* c = Content();
    StaticText1 = makeText(c, "StaticText1", QStringLiteral("Press any key to continue..."), 200, 417, 240, 20, 11, false,
                           Qt::AlignHCenter, false, true);
    StaticText2 = makeText(c, "StaticText2", QStringLiteral("Harnveld"), 277, 339, 343, 78, 68, true, Qt::AlignLeft, false, true);
    StaticText3 = makeText(c, "StaticText3", QStringLiteral("Version"), 26, 369, 150, 19, 0, false, Qt::AlignLeft, false, true);
    OnControlOpen([this] { StaticText3_Open(); });
    StaticText4 = makeText(c, "StaticText4", QStringLiteral("\u00A9 The Harnveld developers"), 26, 389, 191, 20, 0, false,
                           Qt::AlignLeft, false, true);
    StaticText5 = makeText(c, "StaticText5",
                           QStringLiteral("Blade elements, tip loss\nand measured polars"), 26, 400, 180, 29, 11,
                           false, Qt::AlignLeft, true, false);
}

void IntroWindow::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
}

void IntroWindow::StaticText3_Open()
{
    StaticText3->setText(QStringLiteral("Version ") + App::CurrentLongVersion());
}

bool IntroWindow::Event_KeyDown(const QString& key)
{
    Q_UNUSED(key);
    close();
    return false;
}

bool IntroWindow::_FileCloseWindow_Action()
{
    close();
    return false;
}

void IntroWindow::keyPressEvent(QKeyEvent* event)
{
    // A modifier alone is no key yet: Shift or Ctrl on the way to a shortcut must
    // not dismiss the window.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
        WindowBase::keyPressEvent(event);
        return;
    default:
        break;
    }
    ExceptionBarrier::Run([&] { Event_KeyDown(event->text()); });
}

bool IntroWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Paint)
        ExceptionBarrier::Run([this] { paintBackdrop(); });
    return WindowBase::eventFilter(watched, event);
}

// Drawing the backdrop for a scaled screen takes several times what loading the
// stored picture does: the window's first paint shows that picture enlarged, so
// the window stands at once, and the drawing follows it.
void IntroWindow::paintBackdrop()
{
    QPainter painter(Content());
    const qreal ratio = PainterGraphics::RatioOf(painter);
    if (HarnveldrotReady(ratio)) {
        painter.drawImage(QPoint(0, 0), Harnveldrot(ratio));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(Content()->rect(), Harnveldrot(1));
    if (sharpening_)
        return;
    sharpening_ = true;
    QTimer::singleShot(0, this, ExceptionBarrier::Guard([this, ratio] {
        sharpening_ = false;
        // A window closed at once (any key) leaves the drawing to the next that needs it.
        if (!isVisible())
            return;
        Harnveldrot(ratio);
        Content()->update();
    }));
}

void IntroWindow::Event_Close()
{
    emit Closed();
}
