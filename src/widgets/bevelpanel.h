#pragma once
// A plain rectangular container with two one-pixel bevels: an outer bevel on
// its edge and an inner bevel just inside it. A raised bevel is light on its
// top and left lines and dark on its right and bottom lines; a lowered bevel
// the other way round. The panel's background is its parent's.

#include <QFrame>

class BevelPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(Bevel bevelOuter READ bevelOuter WRITE setBevelOuter)
    Q_PROPERTY(Bevel bevelInner READ bevelInner WRITE setBevelInner)

public:
    enum Bevel { bvNone, bvLowered, bvRaised };
    Q_ENUM(Bevel)

    // Starts with a raised outer bevel and no inner bevel.
    explicit BevelPanel(QWidget* parent = nullptr);

    Bevel bevelOuter() const;
    Bevel bevelInner() const;
    // Each schedules a repaint; the contents margins follow the bevel widths.
    void setBevelOuter(Bevel bevel);
    void setBevelInner(Bevel bevel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void bevelsChanged();

    Bevel outer_ = bvRaised;
    Bevel inner_ = bvNone;
};
