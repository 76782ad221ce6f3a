import QtQuick
import Orzola.Views

// The NameFromResource of a Diet; a delegate, whose item is a required property of its base.
TypedTextTemplate {
    typeName: "Diet"
    member: "NameFromResource"
    wrongTypeMessage: "Incorrect type passed into template. Based on the x:DataType global::Orzola.Models.Entities.Diet was expected."
}
