// The placement list of the picture settings dialog: five placements of a picture in
// its line (in line at the top, middle or bottom; floating at the left or right), each
// drawn as a small schematic above its name, in a fixed grid of three columns and two
// rows on the button face. The list's items carry the placement's item data in
// Qt::UserRole; the schematic follows that data minus the first placement's id.
#pragma once

class QListWidget;

namespace picture_setting {

// Gives the list its drawing, its grid of items and its colours.
void SetUpPlacementList(QListWidget* list);

// Widens the grid so that every item's name shows whole; called once the items are in.
void FitPlacementItems(QListWidget* list);

}  // namespace picture_setting
