// The file formats a display image is written in: what the image save of
// the export floor writes, and what a print-screen image received alone is
// stored as.
#pragma once

namespace korvex::display_export {

enum class ImageFormat { Tiff, Eps, Png };

}  // namespace korvex::display_export
