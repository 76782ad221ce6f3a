import Orzola.Views

// A placeholder until the screen is built.
ScreenPlaceholder {
    title: "My Zofs"
    icon: "favorite"
}
