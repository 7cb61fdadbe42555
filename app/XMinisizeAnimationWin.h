#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// A snapshot of a window that flies and shrinks into a target rectangle.
// Used once, then it deletes itself.
class XMinisizeAnimationWin : public QWidget
{
    Q_OBJECT
public:
    explicit XMinisizeAnimationWin(QWidget* parent);
    ~XMinisizeAnimationWin() override;

    // Shows a snapshot of source at its place and animates it into target;
    // returns when the animation has ended (or the application quits).
    void animate(QWidget* source, const QRect& target, bool hideSource);

    static constexpr int kTargetWidth = 150;
    static constexpr int kTargetHeight = 30;
    static constexpr int kDurationMs = 500;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPixmap m_snapshot;
    QLabel* m_label;
};
