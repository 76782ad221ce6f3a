import Orzola.Views

// A placeholder until the screen is built.
ScreenPlaceholder {
    title: "Home"
    icon: "home"
}
