#pragma once
// The one call from a window up to its desktop: the repaint request a window makes when it
// becomes active. Declared here so that nothing in window/ includes the desktop's headers; the
// desktop defines it as its own HandleEvent.

class CDesktop;

void DesktopHandleEvent(CDesktop* pDesktop, int event);
