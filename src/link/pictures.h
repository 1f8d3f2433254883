#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

// The pictures the program draws for itself: the five 16 x 16 row images,
// the program icon and the maker's logo.
namespace Pictures {

inline constexpr int RowImageCount = 5;
inline constexpr int RowImageSize = 16;

// Row image by response category: 0 blank, 1 green smiling face, 2 red disc
// with a white cross, 3 dark-red exclamation mark, 4 page with a question mark.
QPixmap rowImage(int index);

// The program icon: the red disc with the white cross of row image 2.
QIcon programIcon();

// The maker's logo, 152 x 80.
QPixmap makerLogo();

} // namespace Pictures

// The window's image list: the five row images, drawn once and shared.
class ImageList
{
public:
    ImageList();
    const QPixmap &image(int index) const;
    int count() const { return Pictures::RowImageCount; }

private:
    std::array<QPixmap, Pictures::RowImageCount> m_images;
};
