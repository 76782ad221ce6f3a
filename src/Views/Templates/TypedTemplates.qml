import QtQuick
import Qt.labs.qmlmodels
import Orzola.Views

// The shared text templates, chosen by the type of each item of a bindable collection.
DelegateChooser {
    role: "typeName"

    DelegateChoice {
        roleValue: "Filter"
        FilterTemplate {
        }
    }
    DelegateChoice {
        roleValue: "CollectionViewModel"
        CollectionViewModelTemplate {
        }
    }
    DelegateChoice {
        roleValue: "Diet"
        DietTemplate {
        }
    }
    DelegateChoice {
        roleValue: "Allergy"
        AllergyTemplate {
        }
    }
}
