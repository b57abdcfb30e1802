window.onboardingTexts = {
  language: "en",
  pages: [
    { title: "Your mouse, your way",
      text: "Click a button in the picture of your mouse and choose what it does from the list." },
    { title: "Point and scroll",
      text: "On the POINT & SCROLL tab, set how fast the pointer moves, how fast the wheel scrolls and which way it scrolls." },
    { title: "Settings for each application",
      text: "Your buttons can do what each application needs. Next, this window looks for the applications on this computer it has settings for." }
  ],
  next: "NEXT",
  back: "BACK",
  finish: { title: "CONTINUE", command: "done" },
  dismiss: { title: "SKIP", command: "close" }
};
