#include "screens/import_screen.h"

#include <algorithm>
#include <optional>
#include <string>

#include "import/ascii_import.h"
#include "import/import_source.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "screens/store_flow.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "ui/bars.h"
#include "ui/choice_dialogs.h"
#include "ui/desktop.h"
#include "ui/input_dialogs.h"
#include "ui/list_windows.h"
#include "ui/matrix_size_dialog.h"
#include "ui/message_boxes.h"
#include "ui/status_list.h"
#include "ui/window.h"

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::ascii_import;  // NOLINT(google-build-using-namespace)

namespace {

namespace status = link::status;

// The steps of the dialog chain; Esc in a dialog goes back one step.
enum class Step { Shape, NumberKind, MatrixSize, FileName };

// Asks for the shape, the kind of numbers, a matrix's size and the source
// file. False when the user leaves the screen on the way.
bool askChoices(ui::Desktop& desktop, ImportChoice& choice, std::string& fileName,
                ui::RememberedChoices& remembered) {
    Step step = Step::Shape;
    for (;;) {
        switch (step) {
            case Step::Shape: {
                const ui::ImportKindChoice shape =
                    ui::ImportKindDialog(desktop, remembered.importKind);
                if (shape == ui::ImportKindChoice::Exit) return false;
                choice.shape = shape == ui::ImportKindChoice::List     ? ImportShape::List
                               : shape == ui::ImportKindChoice::Vector ? ImportShape::Vector
                                                                       : ImportShape::Matrix;
                step = Step::NumberKind;
                break;
            }
            case Step::NumberKind: {
                const ui::NumberKindChoice kind =
                    ui::ImportNumberKindDialog(desktop, remembered.importNumberKind);
                if (kind == ui::NumberKindChoice::Exit) return false;
                if (kind == ui::NumberKindChoice::Back) {
                    step = Step::Shape;
                    break;
                }
                choice.complex = kind == ui::NumberKindChoice::Complex;
                step = choice.shape == ImportShape::Matrix ? Step::MatrixSize : Step::FileName;
                break;
            }
            case Step::MatrixSize: {
                int rows = 0;
                int columns = 0;
                if (ui::MatrixSizeDialog(desktop, rows, columns) != 0) {
                    step = Step::NumberKind;
                    break;
                }
                // Refused before the file is asked for; any key but Esc
                // asks for the size again.
                if (matrixTooLarge(rows, columns, choice.complex)) {
                    if (ui::MatrixTooLargeBox(desktop) < 0) return false;
                    break;
                }
                choice.rows = rows;
                choice.columns = columns;
                step = Step::FileName;
                break;
            }
            case Step::FileName:
                if (ui::ImportFilenameDialog(desktop, fileName) == 0) return true;
                step = choice.shape == ImportShape::Matrix ? Step::MatrixSize : Step::NumberKind;
                break;
        }
    }
}

void showRow(ui::Desktop& desktop, const ui::StatusTable& rows) {
    ui::writeStatusRow(desktop, rows, 0, 0);
    platform::presentScreen();
}

// Reads, converts and stores; the result for the row. Boxes name what went
// wrong in the text. restNotRead says that the text went on past the shape's
// limit: what fits was stored, the rest never read.
link::LinkStatus importFile(ui::Desktop& desktop, ui::StatusTable& rows, const ImportChoice& choice,
                            const std::string& fileName, const std::string& name,
                            ui::RememberedChoices& remembered, bool& restNotRead) {
    AsciiImportReader reader(choice, name);
    const link::LinkStatus read = readImportSource(fileName, reader);
    if (read != status::kDone) return read;

    const ImportResult parsed = reader.finish();
    if (parsed.status == status::kSyntaxError) {
        const int16_t line = static_cast<int16_t>(std::min(parsed.line, 32767));
        ui::ImportErrorBox(desktop, ui::import_error::kSyntax, line);
        return parsed.status;
    }
    if (parsed.status != status::kDone) {
        ui::ImportErrorBox(desktop, ui::import_error::kElementCount, 0);
        return status::kDimensionError;
    }

    rows[0].kind = varfile::kind::kGrouped;
    rows[0].status = status::kStoring;
    showRow(desktop, rows);
    const varfile::SaveResult stored =
        storeWithDialogs(desktop, varfile::varFileName(name, varfile::kind::kGrouped), parsed.entry,
                         varfile::kind::kGrouped, 0, remembered);
    // The row is drawn again from the table: it takes a name typed on RENAME.
    setEntryName(rows[0], stored.baseName);
    restNotRead = parsed.moreNumbers;
    return stored.status;
}

void waitForEsc() {
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) return;
    }
}

}  // namespace

int16_t importAsciiScreen(ui::Desktop& desktop, ui::RememberedChoices& remembered) {
    ui::showImportBar(desktop);
    ImportChoice choice;
    std::string fileName;
    if (!askChoices(desktop, choice, fileName, remembered)) {
        ui::showMainBar(desktop);
        return 0;
    }

    // A name that begins with a point has no base name to name the
    // variable: it is refused like a file that cannot be opened.
    const std::optional<std::string> name = importVariableName(fileName);
    ui::StatusTable rows;
    ui::startStatusList(desktop, rows);
    ui::showWindow(desktop.StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::addStatusRow(desktop, rows, name ? name->c_str() : fileName.c_str(), varfile::kind::kImport,
                     "");
    bool restNotRead = false;
    const link::LinkStatus result =
        name ? importFile(desktop, rows, choice, fileName, *name, remembered, restNotRead)
             : status::kCantOpen;
    rows[0].status = result;
    ui::drawStatusList(desktop, rows);
    platform::presentScreen();
    // Over the stored row: the numbers past the limit were left out.
    if (result == status::kDone && restNotRead) {
        ui::ImportRestNotReadBox(desktop, static_cast<int16_t>(importNumberLimit(choice)));
    }
    waitForEsc();
    ui::hideWindow(desktop.StatusWindow);
    ui::showMainBar(desktop);
    return 0;
}

}  // namespace korvex::screens
