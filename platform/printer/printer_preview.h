// A printer that draws: each job's bytes are interpreted as the printer
// would print them (printer_stream.h) and every page is written as a PNG
// file into a directory: print-NNNN-PP.png, NNNN the job (the first number
// not yet used there), PP the page. The pages are bilevel, at the printer's
// own resolution, which the files record (EPSON pages are 120 by 72 dots an
// inch, so a viewer that ignores the recorded resolution shows them
// stretched across). The directory is created when missing. Each page is
// drawn and written as soon as it is finished, so a job may have any number
// of pages; a page that cannot be written fails the job.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/printer_backend.h"
#include "platform/printer/printer_stream.h"

namespace korvex::platform {

std::unique_ptr<PrinterBackend> openPrinterPreview(const std::string& directory);

// Writes one page as a PNG file. False when the file cannot be written.
bool writePagePng(const PrintedPage& page, const std::string& path);

}  // namespace korvex::platform
