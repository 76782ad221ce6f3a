import QtQuick
import Orzola.Views

// The Name of a CollectionViewModel; a delegate, whose item is a required property of its base.
TypedTextTemplate {
    typeName: "CollectionViewModel"
    member: "Name"
    wrongTypeMessage: "Incorrect type passed into template. Based on the x:DataType global::Orzola.ViewModels.Entities.CollectionViewModel was expected."
}
