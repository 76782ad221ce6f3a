import QtQuick
import Orzola.Views

// The box in which an ingredient to avoid is looked up: a text box with a clear button and
// the suggestions under it. The screen that shows it binds the text and the suggestions
// and hears the choice.
AutoSuggestBox {
    objectName: "autoSuggestBox"
    placeholderText: "Add an ingredient"
}
