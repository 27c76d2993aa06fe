// A window region shown as plain rectangular windows, one for each
// rectangle of the region, instead of as the X Shape of the window itself.
//
// Wayland compositors built on wlroots (sway and its kind) draw an XWayland
// window's whole rectangle and give it the pointer all over it, whatever its
// X Shape says: the holes of a shaped window show black there and swallow
// the clicks meant for the windows beneath. A piece is an unshaped
// rectangle, so where there is no piece nothing of ours lies on the screen,
// on an X server of its own and on every compositor alike.
//
// The window the pieces stand for keeps its place, size, class and title,
// and is shown (mapped) for Qt, its procedure and other clients, but its own
// X window has an empty shape and is never painted: other clients find it
// by class and title and read its rectangle as before, and see the pieces
// on the screen. (A compositor that ignores the shape gets no picture of it
// to draw, and so gives it no pointer either.) The pieces take the
// window's flags, colour and cursor, follow its moves, sizes, showing, hiding
// and raising, and hand every mouse event they get to the window, in the
// window's own coordinates. User-interface thread only.
#pragma once

#include <QColor>
#include <QObject>
#include <QRegion>

#include <memory>
#include <vector>

class QWidget;

namespace platform {

class RegionPieces final : public QObject {
public:
    // window: the window the pieces stand for, a top-level window placed by
    // us alone (no window manager would keep its pieces together); fill:
    // the pieces' colour, invalid for none; className: the class part of
    // the pieces' WM_CLASS (not the window's, so that a lookup by the
    // window's class never finds a piece).
    RegionPieces(QWidget& window, const QColor& fill, const char* className);
    // Gone, the pieces leave the screen at once and the window shows on the
    // screen itself again.
    ~RegionPieces() override;
    RegionPieces(const RegionPieces&) = delete;
    RegionPieces& operator=(const RegionPieces&) = delete;

    // The region in the window's coordinates; the pieces change at once.
    void setRegion(const QRegion& region);

    // The widget that holds the mouse for the window while it has the mouse
    // capture, until pointerReleased: the shown piece under a screen point,
    // else the first shown piece, else null. On XWayland, where X clients
    // see the pointer only while it lies over one of their windows, that
    // piece, see-through, stands over the whole screen (painting only its
    // rectangle) until then, so that a drag that leaves the band is still
    // followed. It must be the piece that took the press: XWayland ends
    // every button held when the pointer enters another of its windows, and
    // then drops the real release.
    QWidget* pointerHolder(const QPoint& global);
    void pointerReleased();
    // Whether widget is one of the pieces.
    bool owns(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QWidget> makePiece() const;
    QWidget* pieceAt(const QPoint& global) const;
    void place();
    void showPieces(bool shown);
    // Hides the pieces at once and deletes them once the event at hand is
    // done.
    void removePieces();

    QWidget& window_;
    QColor fill_;
    const char* className_;
    QRegion region_;
    std::vector<std::unique_ptr<QWidget>> pieces_;
    // The piece that holds the pointer over the whole screen, if any.
    QWidget* holder_ = nullptr;
};

} // namespace platform
