object F: TForm1
  BorderStyle = bsDialog
  BorderIcons = [biSystemMenu, biHelp]
  ClientWidth = 320
  ClientHeight = 240
  object P: TPageControl
    Left = 4
    Top = 4
    Width = 300
    Height = 200
    ActivePage = B
    object A: TTabSheet
      Caption = '&First'
      object E: TEdit
        Left = 8
        Top = 8
        Width = 100
        Height = 21
        Text = 'text'
      end
    end
    object B: TTabSheet
      Caption = 'Second'
      object N: TNotebook
        Left = 0
        Top = 0
        Width = 200
        Height = 100
        Align = alClient
        object TPage
          Caption = 'One'
          object L: TLabel
            Left = 4
            Top = 4
            Width = 80
            Height = 40
            Caption = 'a long label that wraps'
            WordWrap = True
          end
        end
        object TPage
          Caption = 'Two'
        end
      end
    end
    object C: TTabSheet
      TabVisible = False
    end
  end
end
