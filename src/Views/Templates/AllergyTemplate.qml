import QtQuick
import Orzola.Views

// The NameFromResource of a Allergy; a delegate, whose item is a required property of its base.
TypedTextTemplate {
    typeName: "Allergy"
    member: "NameFromResource"
    wrongTypeMessage: "Incorrect type passed into template. Based on the x:DataType global::Orzola.Models.Entities.Allergy was expected."
}
