window.onboardingTexts = {
  language: "ja",
  pages: [
    { title: "Travex は使用できません",
      text: "このコンピューターでは、このマウスで Travex を使用できません。マウスをレシーバーまたは Bluetooth で各コンピューターとペアリングし、コンピューターを同じネットワークに接続する必要があります。" }
  ],
  next: "次へ",
  back: "戻る",
  finish: { title: "OK", command: "close" }
};
