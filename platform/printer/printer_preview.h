// A printer that draws: each job's bytes are interpreted as the printer
// would print them (printer_stream.h) and every page is written as a PNG
// file into a directory: print-NNNN-PP.png, NNNN the job (the first number
// not yet used there), PP the page. A file shows the whole sheet, 8.5 by 11
// inches, bilevel with square pixels at kPreviewDotsPerInch (recorded in the
// file), and the page's printable area on it with the unprinted margins
// around (printer_stream.h): the printer's dots, of whatever shape, are
// scaled to the sheet. The directory is created when missing. Each page is
// drawn and written as soon as it is finished, so a job may have any number
// of pages; a page that cannot be written fails the job.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/printer_backend.h"
#include "platform/printer/printer_stream.h"

namespace korvex::platform {

constexpr int kPreviewDotsPerInch = 150;  // a sheet of 1275 by 1650 pixels

std::unique_ptr<PrinterBackend> openPrinterPreview(const std::string& directory);

// Writes one page on its sheet as a PNG file. False when the file cannot be written.
bool writePagePng(const PrintedPage& page, const std::string& path);

}  // namespace korvex::platform
