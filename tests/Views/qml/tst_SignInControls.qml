import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Views
import SignInTest

TestCase {
    id: testCase

    name: "SignInControls"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    Component {
        id: loginForm

        LoginControl {
            width: 400
            viewModel: SignIn.loginViewModel
        }
    }

    Component {
        id: registerForm

        RegisterControl {
            width: 400
            viewModel: SignIn.registerViewModel
        }
    }

    Component {
        id: emailScreen

        LoginWithEmailScreen {
            width: 400
            loginViewModel: SignIn.loginViewModel
            registerViewModel: SignIn.registerViewModel
        }
    }

    Component {
        id: indicator

        TourPageIndicator {
            pageCount: 5
        }
    }

    Component {
        id: flipView

        TourFlipView {
            width: 300
            height: 200
            model: 5
            delegate: Rectangle {
                width: 300
                height: 200
                color: Theme.surface
            }
        }
    }

    // A sign-in kept waiting by the keyring's prompt says so beside its spinner.
    function test_aSignInTheKeyringHoldsSaysSo_data() {
        return [{
                "tag": "e-mail sign-in",
                "form": loginForm,
                "viewModel": SignIn.loginViewModel
            }, {
                "tag": "registration",
                "form": registerForm,
                "viewModel": SignIn.registerViewModel
            }];
    }

    function test_aSignInTheKeyringHoldsSaysSo(data) {
        const form = createTemporaryObject(data.form, testCase);
        const note = findChild(form, "keyringAsking");
        verify(note);
        data.viewModel.IsBusy = true;
        compare(note.visible, false);
        SignIn.setKeyringAsking(true);
        tryCompare(note, "visible", true);
        verify(note.text.indexOf("keyring") >= 0);
        SignIn.setKeyringAsking(false);
        tryCompare(note, "visible", false);
        data.viewModel.IsBusy = false;
    }

    function test_flipViewPublishesWhereItComesToRest() {
        const view = createTemporaryObject(flipView, testCase);
        compare(view.horizontalScrollOffset, 0.0);
        view.flick(-1500, 0);
        tryCompare(view, "moving", false);
        verify(view.currentIndex > 0);
        compare(view.horizontalScrollOffset, view.currentIndex * view.width);
        compare(view.contentX, view.horizontalScrollOffset);
    }

    Component {
        id: tourPage

        TourPage {
            width: 1280
            height: 800
            viewModel: SignIn.tourViewModel
        }
    }

    function test_tourStartsOnItsSlideAndMovesOnAfterAMoment_data() {
        return [{
                "tag": "new installation",
                "start": 0
            }, {
                "tag": "known installation",
                "start": 4
            }];
    }

    function test_tourStartsOnItsSlideAndMovesOnAfterAMoment(data) {
        SignIn.tourViewModel.StartPageIndex = data.start;
        const page = createTemporaryObject(tourPage, testCase);
        const slides = findChild(page, "flipView");
        const dots = findChild(page, "ellipsePnl");
        compare(slides.currentIndex, data.start);
        verify(!dots.visible);
        if (data.start !== 0)
            return;
        mouseClick(findChild(page, "TakeTheTour"));
        compare(slides.currentIndex, 0);
        tryCompare(slides, "currentIndex", 1);
        verify(dots.visible);
    }

    function init() {
        SignIn.reset();
        SignIn.loginViewModel.Email = "ada@example.org";
        SignIn.loginViewModel.Password = "secret";
        SignIn.registerViewModel.FirstName = "Ada";
        SignIn.registerViewModel.LastName = "Byron";
        SignIn.registerViewModel.Email = "ada@example.org";
        SignIn.registerViewModel.Password = "longer-secret";
    }

    function verifyCaretAtEnd(field) {
        verify(field.activeFocus, field.objectName + " has the focus");
        compare(field.cursorPosition, field.length);
        compare(field.selectionStart, field.selectionEnd);
    }

    function verifyAllSelected(field) {
        verify(field.activeFocus, field.objectName + " has the focus");
        compare(field.selectionStart, 0);
        compare(field.selectionEnd, field.length);
    }

    function test_passwordFieldsHideWhatIsTyped() {
        for (const form of [createTemporaryObject(loginForm, testCase), createTemporaryObject(registerForm, testCase)]) {
            const password = findChild(form, "Password");
            compare(password.echoMode, TextInput.Password);
            verify(password.inputMethodHints & Qt.ImhSensitiveData);
            verify(password.inputMethodHints & Qt.ImhNoPredictiveText);
        }
    }

    function test_loginEnterWalk_data() {
        return [{
                "tag": "Return",
                "key": Qt.Key_Return
            }, {
                "tag": "Enter of the keypad",
                "key": Qt.Key_Enter
            }];
    }

    function test_loginEnterWalk(data) {
        const form = createTemporaryObject(loginForm, testCase);
        const email = findChild(form, "Email");
        const password = findChild(form, "Password");
        email.forceActiveFocus();
        keyClick(data.key);
        verifyAllSelected(password);
        compare(SignIn.intentions, []);
        keyClick(data.key);
        compare(SignIn.intentions, ["Login"]);
    }

    function test_registerEnterWalk() {
        const form = createTemporaryObject(registerForm, testCase);
        const firstName = findChild(form, "FirstName");
        // Carets anywhere but at the end: the walk puts them there.
        for (const name of ["FirstName", "LastName", "Email"])
            findChild(form, name).cursorPosition = 0;
        firstName.forceActiveFocus();
        keyClick(Qt.Key_Return);
        verifyCaretAtEnd(findChild(form, "LastName"));
        keyClick(Qt.Key_Return);
        verifyCaretAtEnd(findChild(form, "Email"));
        keyClick(Qt.Key_Return);
        verifyAllSelected(findChild(form, "Password"));
        compare(SignIn.intentions, []);
        keyClick(Qt.Key_Return);
        compare(SignIn.intentions, ["Register"]);
    }

    function test_otherKeysDoNothing() {
        const login = createTemporaryObject(loginForm, testCase);
        const email = findChild(login, "Email");
        email.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        keyClick(Qt.Key_Space);
        verify(email.activeFocus);
        const password = findChild(login, "Password");
        password.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        verify(password.activeFocus);
        const register = createTemporaryObject(registerForm, testCase);
        const lastName = findChild(register, "LastName");
        lastName.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        verify(lastName.activeFocus);
        compare(SignIn.intentions, []);
    }

    function test_joinNowFollowsTheFields() {
        const form = createTemporaryObject(registerForm, testCase);
        const joinNow = findChild(form, "JoinNow");
        verify(joinNow.enabled);
        SignIn.registerViewModel.LastName = "";
        verify(!joinNow.enabled);
        SignIn.registerViewModel.LastName = "Byron";
        verify(joinNow.enabled);
    }

    function test_signUpFadesTheRegistrationFormIn() {
        const screen = createTemporaryObject(emailScreen, testCase);
        const login = findChild(screen, "LoginControl");
        const register = findChild(screen, "RegisterControl");
        verify(login.visible);
        verify(!register.visible);
        mouseClick(findChild(screen, "SingnUpRadio"));
        verify(!login.visible);
        verify(register.visible);
        verify(register.opacity < 1);
        tryCompare(register, "opacity", 1, 1000);
        mouseClick(findChild(screen, "SingnInRadio"));
        verify(!register.visible);
        verify(login.visible);
        tryCompare(login, "opacity", 1, 1000);
    }

    function test_dotsFollowTheSlide_data() {
        return [{
                "tag": "first slide",
                "index": 0,
                "shown": false
            }, {
                "tag": "second slide",
                "index": 1,
                "shown": true
            }, {
                "tag": "middle slide",
                "index": 2,
                "shown": true
            }, {
                "tag": "fourth slide",
                "index": 3,
                "shown": true
            }, {
                "tag": "last slide",
                "index": 4,
                "shown": false
            }];
    }

    function test_dotsFollowTheSlide(data) {
        const dots = createTemporaryObject(indicator, testCase);
        verify(!findChild(dots, "ellipsePnl").visible);
        dots.selectedIndex = data.index;
        compare(findChild(dots, "ellipsePnl").visible, data.shown);
        for (let i = 0; i < 5; ++i) {
            tryCompare(findChild(dots, "ell" + i), "color", i === data.index ? Theme.pageIndicatorSelected : Theme.pageIndicator);
        }
    }
}
