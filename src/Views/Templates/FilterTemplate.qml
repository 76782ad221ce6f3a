import QtQuick
import Orzola.Views

// The Name of a Filter; a delegate, whose item is a required property of its base.
TypedTextTemplate {
    typeName: "Filter"
    member: "Name"
    wrongTypeMessage: "Incorrect type passed into template. Based on the x:DataType global::Orzola.Models.Entities.Filter was expected."
}
