// The banner both programs draw at the top of the screen, rows 1 to 5, columns 9 to 71.
#pragma once

void DrawBanner();
