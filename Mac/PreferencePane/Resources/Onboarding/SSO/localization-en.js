window.onboardingTexts = {
  language: "en",
  pages: [
    { title: "Keep your settings with you",
      text: "Sign in to back up the settings of your devices to your account and restore them on any computer. While you are signed in, your settings can be backed up automatically." }
  ],
  next: "NEXT",
  back: "BACK",
  finish: { title: "SIGN IN", command: "proceed" },
  dismiss: { title: "NOT NOW", command: "close" }
};
