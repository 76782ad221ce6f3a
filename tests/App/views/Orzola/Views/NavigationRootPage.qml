import Orzola.Views as Real

// The application's own shell, found here because the tests look for pages in this folder.
Real.NavigationRootPage {
}
