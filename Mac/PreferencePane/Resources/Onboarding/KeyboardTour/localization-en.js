window.onboardingTexts = {
  language: "en",
  pages: [
    { title: "Your keyboard, your way",
      text: "Click a key in the picture of your keyboard and choose what it does from the list." },
    { title: "Function keys",
      text: "Choose whether the top row gives its media and system actions or works as the standard F1-F12 keys." },
    { title: "Settings for each application",
      text: "Your keys can do what each application needs. Next, this window looks for the applications on this computer it has settings for." }
  ],
  next: "NEXT",
  back: "BACK",
  finish: { title: "CONTINUE", command: "done" },
  dismiss: { title: "SKIP", command: "close" }
};
