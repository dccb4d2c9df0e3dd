#pragma once
// Registers the grid's side of the shared drawing resources: the grid skin
// of the contract lists and the plain list style of the small list dialogs.

void RegisterGridDrawingHandlers();
