#pragma once
// localizeForm: applies the property table to a window or frame. Components are found by their
// objectName (the component names); the window's own name selects the rows (FORM). A frame is a
// widget that is not a window, or one whose property "zbtFormName" names its FORM ("frameBMs", "frameTags").

class QWidget;

void localizeForm(QWidget *formOrFrame);
