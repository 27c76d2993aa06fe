// Qt's headers come first: Xlib's macros break them.
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/framework/window_region_pieces.h"

#include "platform/framework/qt_x11.h"
#include "platform/screencast/session_type.h"
#include "platform/x11/window_identity.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace platform {

namespace {

// One rectangle of the region, painted with the window's colour; it hands
// its mouse events on to the window. See-through (where the server allows
// it), it can stand larger than its rectangle, painting only that.
class Piece final : public QWidget {
public:
    Piece(QWidget& window, const QColor& fill, bool seeThrough)
        : QWidget(nullptr, window.windowFlags()), window_(window), fill_(fill)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        if (seeThrough)
            setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
        setWindowTitle(window.windowTitle());
    }

    // Where on the screen the piece stands, and the rectangle of the region
    // it paints there (inside it).
    void place(const QRect& area, const QRect& painted)
    {
        painted_ = painted.translated(-area.topLeft());
        setGeometry(area);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (fill_.isValid())
            QPainter(this).fillRect(painted_, fill_);
    }

    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter: {
            const auto* enter = static_cast<QEnterEvent*>(event);
            QEnterEvent moved(toWindow(enter->position()), toWindow(enter->scenePosition()), enter->globalPosition());
            QCoreApplication::sendEvent(&window_, &moved);
            return true;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QMouseEvent moved(mouse->type(), toWindow(mouse->position()), toWindow(mouse->scenePosition()),
                              mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                              mouse->pointingDevice());
            QCoreApplication::sendEvent(&window_, &moved);
            return true;
        }
        default:
            return QWidget::event(event);
        }
    }

private:
    // A point of this piece in the window's coordinates.
    QPointF toWindow(const QPointF& point) const { return point + QPointF(pos() - window_.pos()); }

    QWidget& window_;
    QColor fill_;
    QRect painted_;
};

// Whether the X server is XWayland, whose clients learn where the pointer is
// only while it lies over an X window: on a Wayland session, or where the
// server says so (XWayland 23.1 and later).
bool onXWayland()
{
    Display* display = qtDisplay();
    int opcode = 0, event = 0, error = 0;
    return screencast::runningOnWayland() ||
           (display && XQueryExtension(display, "XWAYLAND", &opcode, &event, &error));
}

// Gives the window's own X window no area at all (empty), or its whole
// rectangle back: with no area it neither shows nor takes the pointer, and
// gets no exposures, so nothing is ever drawn into it.
void setEmptyShape(QWidget& window, bool empty)
{
    Display* display = qtDisplay();
    if (!display || !window.internalWinId())
        return;
    const auto id = static_cast<Window>(window.internalWinId());
    for (int kind : {ShapeBounding, ShapeInput}) {
        if (empty)
            XShapeCombineRectangles(display, id, kind, 0, 0, nullptr, 0, ShapeSet, YXBanded);
        else
            XShapeCombineMask(display, id, kind, 0, 0, None, ShapeSet);
    }
    XFlush(display);
}

} // namespace

RegionPieces::RegionPieces(QWidget& window, const QColor& fill, const char* className)
    : window_(window), fill_(fill), className_(className)
{
    // Shown for Qt, for the procedure and for other clients (mapped), but
    // with no area on the screen and never painted.
    const bool shown = window_.isVisible();
    if (shown)
        window_.setVisible(false);
    setEmptyShape(window_, true);
    window_.setAttribute(Qt::WA_DontShowOnScreen);
    window_.installEventFilter(this);
    if (shown)
        window_.setVisible(true);
}

RegionPieces::~RegionPieces()
{
    window_.removeEventFilter(this);
    removePieces();
    // The window shows on the screen itself again.
    const bool shown = window_.isVisible();
    if (shown)
        window_.setVisible(false);
    window_.setAttribute(Qt::WA_DontShowOnScreen, false);
    setEmptyShape(window_, false);
    if (shown)
        window_.setVisible(true);
}

std::unique_ptr<QWidget> RegionPieces::makePiece() const
{
    auto piece = std::make_unique<Piece>(window_, fill_, onXWayland());
    if (Display* display = qtDisplay()) {
        const QByteArray instance = QCoreApplication::applicationName().toUtf8();
        x11::setWindowClass(display, static_cast<Window>(piece->winId()), instance.constData(), className_);
    }
    piece->setCursor(window_.cursor());
    return piece;
}

void RegionPieces::setRegion(const QRegion& region)
{
    region_ = region;
    const int count = region_.rectCount();
    while (pieces_.size() > static_cast<std::size_t>(count)) {
        if (pieces_.back().get() == holder_)
            holder_ = nullptr;
        pieces_.back()->hide();
        pieces_.back().release()->deleteLater();
        pieces_.pop_back();
    }
    while (pieces_.size() < static_cast<std::size_t>(count))
        pieces_.push_back(makePiece());
    place();
    showPieces(window_.isVisible());
}

QWidget* RegionPieces::pointerHolder(const QPoint& global)
{
    QWidget* piece = pieceAt(global);
    if (piece && onXWayland()) {
        holder_ = piece;
        place();
    }
    return piece;
}

void RegionPieces::pointerReleased()
{
    if (!holder_)
        return;
    holder_ = nullptr;
    place();
}

QWidget* RegionPieces::pieceAt(const QPoint& global) const
{
    QWidget* first = nullptr;
    for (const auto& piece : pieces_) {
        if (!piece->isVisible())
            continue;
        if (piece->geometry().contains(global))
            return piece.get();
        if (!first)
            first = piece.get();
    }
    return first;
}

bool RegionPieces::owns(const QWidget* widget) const
{
    for (const auto& piece : pieces_)
        if (piece.get() == widget)
            return true;
    return false;
}

void RegionPieces::removePieces()
{
    // A piece may be handing on the event that removes it: it goes once that
    // is done.
    for (auto& piece : pieces_) {
        piece->hide();
        piece.release()->deleteLater();
    }
    pieces_.clear();
    holder_ = nullptr;
}

bool RegionPieces::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Qt maps no window that does not show on the screen: mapped, the
        // window counts as shown for other clients too.
        if (Display* display = qtDisplay(); display && window_.internalWinId()) {
            XMapWindow(display, static_cast<Window>(window_.internalWinId()));
            XFlush(display);
        }
        showPieces(true);
        break;
    case QEvent::Hide:
        showPieces(false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        place();
        break;
    case QEvent::ZOrderChange:
        for (const auto& piece : pieces_)
            piece->raise();
        break;
    case QEvent::CursorChange:
        for (const auto& piece : pieces_)
            piece->setCursor(window_.cursor());
        break;
    case QEvent::WindowTitleChange:
        for (const auto& piece : pieces_)
            piece->setWindowTitle(window_.windowTitle());
        break;
    default:
        break;
    }
    return false;
}

void RegionPieces::place()
{
    const QRect area = window_.geometry();
    // Qt leaves the X window of a window that is not shown on the screen
    // where it was; other clients read the window's rectangle from there.
    if (Display* display = qtDisplay(); display && window_.internalWinId()) {
        XMoveResizeWindow(display, static_cast<Window>(window_.internalWinId()), area.x(), area.y(),
                          static_cast<unsigned>(std::max(area.width(), 1)),
                          static_cast<unsigned>(std::max(area.height(), 1)));
        XFlush(display);
    }
    // The piece that holds the pointer stands over the whole screen, so
    // that the pointer stays over it for the whole drag.
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    std::size_t i = 0;
    for (const QRect& rect : region_) {
        if (i == pieces_.size())
            break;
        auto& piece = static_cast<Piece&>(*pieces_[i++]);
        const QRect painted = rect.translated(area.topLeft());
        piece.place(&piece == holder_ ? screen : painted, painted);
    }
}

void RegionPieces::showPieces(bool shown)
{
    for (const auto& piece : pieces_) {
        piece->setVisible(shown);
        if (shown)
            piece->raise();
    }
}

} // namespace platform
